#pragma once

class RoutePages;

// The member's accounts: "/accounts" and "/accounts/entries/<type id>".
void registerAccountsPages(RoutePages &pages);
