#pragma once
// The text styles' decoration pictures (badges, ribbons, side items, header and footer ornaments,
// separators, blocked-line ornaments), drawn at the size they are shown at.
//
// SCBDecorationPictures keeps them decoded for the whole process, each picture as decoded (level
// 0) and halved once per level, so a picture shown small is resampled from a copy at most twice its
// shown size instead of from all its pixels, and a second tap on a style decodes nothing. It holds
// the levels used most recently within a memory budget, and is safe to use from any thread.
//
// SCBTintedPicture is one piece's picture, in its colour, at the pixels the piece covers in what it
// is drawn into; it is made again only when that size or the colour changes. SCBSlabPictureView is
// a piece of the element that shows one.

#include "platform/core/RecentlyUsedStore.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class SCBDecorationPictures {
public:
    static SCBDecorationPictures& shared();

    // The named picture with each side divided by 2^level (rounded, at least one pixel); null when
    // no picture of that name can be decoded.
    gfx::ImagePtr picture(const std::string& name, int level = 0);
    // The deepest level whose sides still cover `pixels` (level 0 when the picture is smaller).
    gfx::ImagePtr pictureCovering(const std::string& name, gfx::Size pixels);
    // The decoded picture's size in points (its pixels over its scale), none when there is none.
    // Known without decoding again once the picture was decoded.
    std::optional<gfx::Size> pictureSize(const std::string& name);
    // The same in pixels.
    std::optional<gfx::Size> pixelSize(const std::string& name);

    void setBudget(size_t bytes);
    size_t bytesUsed() const;
    // Forgets every picture (the sizes learnt stay).
    void clear();

private:
    using Key = std::pair<std::string, int>;

    struct Decoded {
        int pixelWidth = 0;
        int pixelHeight = 0;
        double scale = 1;
    };
    // What the name decodes to, decoding it once when unknown.
    std::optional<Decoded> decoded(const std::string& name);
    // The picture as decoded from the resources, its size noted; not kept.
    gfx::ImagePtr decode(const std::string& name);
    gfx::ImagePtr cached(const Key& key);
    void insert(const Key& key, const gfx::ImagePtr& picture);

    mutable std::mutex m_mutex;
    size_t m_budget = 64u << 20;
    // The levels made, by name and level.
    core::RecentlyUsedStore<Key, gfx::ImagePtr> m_levels;
    // The pictures decoded last, newest first, kept apart from the levels: learning a picture's
    // size decodes it, and the levels it is then shown at are made from it (a new element, its
    // history picture and the sizes it grows through while it fades in, one picture after another).
    static constexpr size_t kDecodedKept = 4;
    std::deque<std::pair<std::string, gfx::ImagePtr>> m_lastDecoded;
    // What every name decoded to so far; none for a name that did not decode.
    std::map<std::string, std::optional<Decoded>, std::less<>> m_decoded;
};

class SCBTintedPicture {
public:
    SCBTintedPicture() = default;
    explicit SCBTintedPicture(std::string name, gfx::ImageOrientation orientation = gfx::ImageOrientation::Up)
        : m_name(std::move(name))
        , m_orientation(orientation) {}

    const std::string& name() const { return m_name; }
    gfx::ImageOrientation orientation() const { return m_orientation; }
    // The picture's size in points as shown (its orientation applied); none without a picture.
    std::optional<gfx::Size> size() const;
    // The picture upright in `pixels` (rounded up, less than 1/256 pixel past a whole number counting
    // as that number, and no more than the picture has: shown larger, it is enlarged when drawn),
    // its colour replaced by `color` when one is given (its alpha kept); null without a picture or
    // pixels.
    gfx::ImagePtr at(gfx::Size pixels, const std::optional<gfx::Color>& color);

private:
    std::string m_name;
    gfx::ImageOrientation m_orientation = gfx::ImageOrientation::Up;
    gfx::ImagePtr m_made;
    std::optional<gfx::Color> m_madeWith;
};

// The pixels `rect` (in the context's current user space) covers in the context's target, whatever
// scale or turn it is drawn at.
gfx::Size pixelsCovered(const gfx::Context& context, const gfx::Rect& rect);

class SCBSlabPictureView : public ui::View {
public:
    // `mode` places the picture in the bounds: aspect fit, or (anything else) stretched to fill.
    // Without a colour the picture keeps its own.
    SCBSlabPictureView(const gfx::Rect& frame, std::optional<std::string> pictureName, ui::ContentMode mode,
                       std::optional<gfx::Color> color,
                       gfx::ImageOrientation orientation = gfx::ImageOrientation::Up);

    // False when the view has no picture name or no picture of that name exists: it draws nothing.
    bool hasPicture() const;
    const SCBTintedPicture& picture() const { return m_picture; }
    const std::optional<gfx::Color>& color() const { return m_color; }
    void setColor(const gfx::Color& color);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    SCBTintedPicture m_picture;
    std::optional<gfx::Color> m_color;
};
