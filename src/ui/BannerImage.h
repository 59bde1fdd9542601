// The folder dialog's banner picture (assets/select_store_banner.png), built into the program.
#pragma once

#include <cstddef>

extern const unsigned char SelectStoreBannerPng[];
extern const std::size_t SelectStoreBannerPngSize;
