/*
 * Reads a whole picture into memory through libpng, so that a test can compare two pictures byte
 * by byte.
 */
#pragma once

#include <png.h>

#include <cstdio>
#include <string>

#include "backends/gles/Textures.h"

namespace testing_png {

// A PNG file's rows top to bottom with the channels it stores; empty when it cannot be read.
inline backends::Pixels ReadPng(const std::string& path) {
    backends::Pixels out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    // The size and channel count come from the header, so they are known only after png_read_info.
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.channels = png_get_channels(png, info);
    // Rows lie end to end: row y starts at y * width * channels. The cast makes the product a
    // std::size_t, not an int.
    out.data.resize(static_cast<std::size_t>(out.width) * out.height * out.channels);
    for (int y = 0; y < out.height; ++y)
        png_read_row(png, &out.data[static_cast<std::size_t>(y) * out.width * out.channels],
                     nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

}  // namespace testing_png
