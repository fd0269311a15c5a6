/*
 * Checks a pixel buffer, then streams it through libpng one row at a time, dropping whatever
 * follows the first three channels. Each failure goes through one helper that fills the optional
 * error text and returns false.
 */
#include "backends/sdl/Screenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace backends {

bool WritePng(const std::string& path, const Pixels& image, std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // Widening to size_t before multiplying keeps the product out of int; a 2x2 RGBA image needs
    // 16 bytes, and extra data is accepted.
    if (image.width <= 0 || image.height <= 0 || image.channels < 3 ||
        image.data.size() < static_cast<std::size_t>(image.width) * image.height * image.channels) {
        return fail("no frame to save");
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The destroy call accepts null pointers, so one branch serves both failures.
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return fail("libpng did not start");
    }
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    // libpng reports errors by longjmp; nothing with a destructor is created past this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return fail("libpng failed writing " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, so a height of 3 writes rows 2, 1, 0.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* src = &image.data[static_cast<std::size_t>(y) * image.width *
                                              static_cast<std::size_t>(image.channels)];
        // With four channels, pixel 2 is read from bytes 8 to 10 and lands in 6 to 8.
        for (int x = 0; x < image.width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x) * 3 + c] = src[x * image.channels + c];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0) return fail("cannot finish " + path);
    return true;
}

}  // namespace backends
