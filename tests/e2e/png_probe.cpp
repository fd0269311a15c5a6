// Answers questions about a screenshot so the shell tests need no image tools:
//   png_probe size FILE                 -> "W H"
//   png_probe at FILE X Y               -> "RRGGBB" (X, Y from the top left)
//   png_probe count FILE TOL RRGGBB...  -> pixels whose every channel is within TOL of any of the
//                                          colours (each pixel counts once)
// Exit code 2 on bad arguments or an unreadable file, with the reason on stderr.
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

struct Image {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<unsigned char> rgb;  // row-major, top row first

    Rgb At(std::size_t x, std::size_t y) const {
        const unsigned char* p = &rgb[(y * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "png_probe: %s\n", message.c_str());
    std::exit(2);
}

Image Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) Fail(path + ": " + image.message);
    // Whatever the file holds (palette, grey, alpha, 16-bit), read it as 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        Fail(path + ": " + why);
    }
    if (out.width == 0 || out.height == 0) Fail(path + ": empty image");
    return out;
}

long Number(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 100000) Fail("not a number from 0 to 100000: " + text);
    return v;
}

Rgb Colour(std::string text) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail("not a colour RRGGBB: " + text);
    long v = std::strtol(text.c_str(), nullptr, 16);
    return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
            static_cast<int>(v & 0xFF)};
}

bool Near(const Rgb& a, const Rgb& b, long tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "size") {
        Image img = Load(args[1]);
        std::printf("%zu %zu\n", img.width, img.height);
        return 0;
    }
    if (args.size() == 4 && args[0] == "at") {
        Image img = Load(args[1]);
        auto x = static_cast<std::size_t>(Number(args[2]));
        auto y = static_cast<std::size_t>(Number(args[3]));
        if (x >= img.width || y >= img.height) Fail("point outside the image");
        Rgb p = img.At(x, y);
        std::printf("%02X%02X%02X\n", p[0], p[1], p[2]);
        return 0;
    }
    if (args.size() >= 4 && args[0] == "count") {
        Image img = Load(args[1]);
        long tolerance = Number(args[2]);
        std::vector<Rgb> colours;
        for (std::size_t i = 3; i < args.size(); ++i) colours.push_back(Colour(args[i]));
        long count = 0;
        for (std::size_t y = 0; y < img.height; ++y) {
            for (std::size_t x = 0; x < img.width; ++x) {
                Rgb p = img.At(x, y);
                for (const Rgb& want : colours) {
                    if (Near(p, want, tolerance)) {
                        ++count;
                        break;
                    }
                }
            }
        }
        std::printf("%ld\n", count);
        return 0;
    }
    Fail("usage: png_probe size FILE | at FILE X Y | count FILE TOL RRGGBB...");
}
