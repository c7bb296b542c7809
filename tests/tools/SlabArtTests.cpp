#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Pictures.h"

namespace {

// The size a decoration is seen at in a list: fitted into a 110-point square.
constexpr int kThumbnail = 110;
// The size a badge is seen at in a style's preview, a 100-point picture that it nearly fills.
constexpr int kPreview = 96;

struct Thumbnail {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
};

// Spread over 7 x 7 pixels, as the eye takes in a small picture: a thin line moved by a pixel or
// two is the same design; a different shape is not.
Thumbnail softened(const Thumbnail& sharp) {
    constexpr int r = 3;
    Thumbnail soft = sharp;
    for (int y = 0; y < sharp.height; ++y) {
        for (int x = 0; x < sharp.width; ++x) {
            int sum = 0, count = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < sharp.width && sy < sharp.height) {
                        sum += sharp.alpha[size_t(sy * sharp.width + sx)];
                        ++count;
                    }
                }
            soft.alpha[size_t(y * sharp.width + x)] = std::uint8_t(sum / count);
        }
    }
    return soft;
}

// The picture's alpha drawn at `width` x `height` pixels, unsoftened.
Thumbnail drawAlpha(const slabart::Picture& picture, int width, int height) {
    Thumbnail drawn;
    drawn.width = width;
    drawn.height = height;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, height / 100.0, height / 100.0);
    slabart::Random random(picture.name);
    picture.draw(cr, random);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drawn.alpha.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24);
    cairo_surface_destroy(surface);
    return drawn;
}

Thumbnail drawThumbnail(const slabart::Picture& picture, int side = kThumbnail) {
    const double scale = std::min(double(side) / picture.width, double(side) / picture.height);
    return softened(drawAlpha(picture, std::max(1, int(std::lround(picture.width * scale))),
                              std::max(1, int(std::lround(picture.height * scale)))));
}

// How far apart two thumbnails of one size look: the share of their inked area (where either has
// ink) that only one of them covers, 0 to 1. A share of the ink, not of the picture, so that thin
// strips and small icons are judged like large badges.
double difference(const Thumbnail& a, const Thumbnail& b) {
    double differing = 0, inked = 0;
    for (size_t i = 0; i < a.alpha.size(); ++i) {
        differing += std::abs(int(a.alpha[i]) - int(b.alpha[i]));
        inked += std::max(a.alpha[i], b.alpha[i]);
    }
    return inked > 0 ? differing / inked : 0;
}

// "NewRound12.png" -> {"NewRound", 12}; names without a number give an empty set name.
std::pair<std::string, int> numbered(const std::string& name) {
    std::string stem = name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    size_t digits = stem.find_last_not_of("0123456789") + 1;
    if (digits == stem.size()) return {"", 0};
    return {stem.substr(0, digits), std::stoi(stem.substr(digits))};
}

using NumberedSets = std::map<std::string, std::vector<std::pair<std::string, Thumbnail>>>;

// Every numbered set of pictures, each fitted into a square of `side` pixels.
NumberedSets numberedSets(int side) {
    NumberedSets sets;
    for (const auto& picture : slabart::allPictures()) {
        auto [set, number] = numbered(picture.name);
        if (!set.empty()) sets[set].emplace_back(picture.name, drawThumbnail(picture, side));
    }
    return sets;
}

// Calls `pair` with every two pictures of a set drawn at one size; pictures of different sizes are
// told apart by their shape alone.
template <typename Pair>
void forEachPair(const std::vector<std::pair<std::string, Thumbnail>>& pictures, Pair pair) {
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            const auto& [nameA, a] = pictures[i];
            const auto& [nameB, b] = pictures[j];
            if (a.width == b.width && a.height == b.height) pair(nameA, a, nameB, b);
        }
}

} // namespace

// Every name of a numbered set (NewRound1-17, Swash1-6, ...) is its own design, told apart from the
// others of its set at list size: any two differ over a clear share of their ink.
TEST(SlabArt, NumberedSetsDifferAtThumbnailSize) {
    // Ornaments and icons must differ in at least a fifth of their ink. Badges are the ground of a
    // text and share a round outline by design, and strips are mostly one line, so for them a
    // smaller share already reads as another design.
    const std::map<std::string, double> minimum = {
        {"NewOrnate", 0.2},     {"CuteOrnate", 0.2},
        {"FloralHeader", 0.2},  {"FloralFooter", 0.2},
        {"Swash", 0.2},         {"HalloweenIcon", 0.2},
        {"ChristmasIcon", 0.2}, {"TravelDoodleIcon", 0.2},
        {"Americano", 0.2},     {"CharcuterieFooter", 0.2},
        {"NewRound", 0.08},     {"NewCircle", 0.08},
        {"Floral", 0.08},       {"ribbon", 0.08},
        {"ChalkRibbon", 0.08},  {"Divider", 0.08},
        {"Chalk", 0.08},        {"Waves", 0.08},
    };
    for (const auto& [set, pictures] : numberedSets(kThumbnail)) {
        const double least = minimum.contains(set) ? minimum.at(set) : 0.2;
        forEachPair(pictures, [&](const std::string& nameA, const Thumbnail& a, const std::string& nameB,
                                  const Thumbnail& b) {
            const double d = difference(a, b);
            EXPECT_GE(d, least) << nameA << " and " << nameB << " differ by " << d;
        });
    }
}

// At the size of a style's preview the floral rings are told apart as well as the pictures of the
// other numbered sets: their closest two differ over no smaller a share of their ink than the
// closest two of the middle set. Rings of small leaves, told apart by a few flowers only, blur into
// one band there and share three quarters of their ink.
TEST(SlabArt, FloralRingsDifferLikeOtherSetsAtPreviewSize) {
    double floral = 1;
    std::string floralPair;
    std::vector<double> others;
    for (const auto& [set, pictures] : numberedSets(kPreview)) {
        double closest = 1;
        std::string closestPair;
        forEachPair(pictures, [&](const std::string& nameA, const Thumbnail& a, const std::string& nameB,
                                  const Thumbnail& b) {
            if (const double d = difference(a, b); d < closest)
                closest = d, closestPair = nameA + " and " + nameB;
        });
        if (closestPair.empty()) continue; // a single picture
        if (set == "Floral")
            floral = closest, floralPair = closestPair;
        else
            others.push_back(closest);
    }
    ASSERT_FALSE(floralPair.empty());
    ASSERT_GE(others.size(), 10u);
    std::sort(others.begin(), others.end());
    const double middle = others[others.size() / 2];
    EXPECT_GE(floral, middle) << floralPair << " differ by " << floral << ", the middle set's closest two by "
                              << middle;
}

// Pairs that once were near-copies of each other are designs of their own: they differ over as
// large a share of their ink as any two ornaments of a set. Two wreaths share their round outline,
// and at list size any ring of small leaves blurs into one band, so wreaths that only differ in
// their leaves still stand about a quarter apart: wreaths of their own design stand twice as far.
TEST(SlabArt, FormerNearCopiesDiffer) {
    std::map<std::string, Thumbnail> drawn;
    for (const auto& picture : slabart::allPictures())
        drawn.emplace(picture.name, drawThumbnail(picture));
    struct Pair {
        const char *a, *b;
        double least;
    };
    const Pair pairs[] = {
        {"Floral4.png", "Floral6.png", 0.4},
        {"Floral3.png", "Floral5.png", 0.4},
        {"Floral2.png", "Floral4.png", 0.4},
        {"Floral1.png", "Floral3.png", 0.4},
        {"Divider3.png", "Divider9.png", 0.2},
        {"CharcuterieFooter1", "CharcuterieFooter2", 0.2},
        {"Anchor", "Anchor2", 0.2},
    };
    for (const auto& [a, b, least] : pairs) {
        ASSERT_TRUE(drawn.contains(a) && drawn.contains(b)) << a << " " << b;
        EXPECT_GE(difference(drawn.at(a), drawn.at(b)), least) << a << " and " << b;
    }
}

// Pictures shown whole (badges, ornaments, icons) keep their ink off their edges, so nothing is cut
// where the picture ends; strips, ribbons and side items run to their edges by design.
TEST(SlabArt, WholePicturesKeepOffTheirEdges) {
    for (const auto& picture : slabart::allPictures()) {
        if (picture.width != picture.height) continue; // strips and ribbons
        SCOPED_TRACE(picture.name);
        const int side = 200;
        const Thumbnail drawn = drawAlpha(picture, side, side);
        int touching = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                if (edge && drawn.alpha[size_t(y * side + x)] != 0) ++touching;
            }
        EXPECT_EQ(touching, 0);
    }
}
