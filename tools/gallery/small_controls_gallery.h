#pragma once

// The program's one pill in every style and tone, the busy ring and the
// divider, for review by eye: "small-controls".

class FeatureRegistry;

void registerSmallControlsGalleryPages(FeatureRegistry &registry);
