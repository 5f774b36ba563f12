#pragma once

// The JSON type, declared only: for headers that name Json in declarations
// (a record's fromJson and toJson) without building or reading a value.
// Files that do either include json_utils.h, which brings the full header.

#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
