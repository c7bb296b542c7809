// Every per-pixel loop of the library: the kernels, the gradient, the loop that runs a fused pass,
// and the conversions between 8-bit pixels, interleaved floats and blocks. Built once per processor
// target by Highway's foreach_target (the same source for every target; the compiler vectorises
// each at that target's width), and the best target the processor runs is chosen at run time:
// kernels are made by that target's makers, and each pass runs that target's loop.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once per enabled target, each time with HWY_TARGET
// and HWY_NAMESPACE set for that target. Everything between HWY_BEFORE_NAMESPACE and
// HWY_AFTER_NAMESPACE therefore exists once per target, while the part under HWY_ONCE is compiled
// a single time.
#define HWY_TARGET_INCLUDE "platform/fx/Kernels.cpp"
#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "platform/fx/FloatImage.h"
#include "platform/fx/Kernels.h"
#include "platform/fx/Program.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstring>
#include <vector>

// HWY_BEFORE_NAMESPACE turns on the current target's instruction set for the code up to
// HWY_AFTER_NAMESPACE, which is what lets the plain loops below be vectorised at that target's
// width.
HWY_BEFORE_NAMESPACE();
namespace fx::detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Whether the target has real vectors (the portable baseline build is left to the compiler).
constexpr bool kVectors = (HWY_TARGET & (HWY_EMU128 | HWY_SCALAR)) == 0;

namespace {

// Colour from premultiplied to straight form (no colour where alpha <= 0) and back. Where there
// are vectors, 1 / alpha is the processor's estimate refined by a Newton step (within a unit in the
// last place; a division costs several times as much).
inline void unpremultiply(Block& k) {
    // Decided at compile time per target: the estimate path is only built where there are real
    // vectors, and the scalar loop below is the path for the baseline builds.
    if constexpr (kVectors) {
        const hn::ScalableTag<float> d;
        const auto zero = hn::Zero(d), two = hn::Set(d, 2.0f);
        for (int i = 0; i < kBlockPixels; i += int(hn::Lanes(d))) {
            const auto a = hn::LoadU(d, k.a + i);
            const auto estimate = hn::ApproximateReciprocal(a);
            // NegMulAdd gives 2 - a e, and e (2 - a e) is one Newton step towards 1 / a. Lanes
            // with a <= 0 are forced to zero, which also discards whatever the estimate gives for
            // a zero alpha (an infinity times zero). Such pixels end with zero colour, as in the
            // scalar path.
            const auto inv =
                hn::IfThenElseZero(hn::Gt(a, zero), hn::Mul(estimate, hn::NegMulAdd(a, estimate, two)));
            hn::StoreU(hn::Mul(hn::LoadU(d, k.r + i), inv), d, k.r + i);
            hn::StoreU(hn::Mul(hn::LoadU(d, k.g + i), inv), d, k.g + i);
            hn::StoreU(hn::Mul(hn::LoadU(d, k.b + i), inv), d, k.b + i);
        }
        k.premultiplied = false;
        return;
    }
    // Same rule as the vector path: a pixel with alpha 0 or below ends with zero colour instead of
    // dividing by zero. Example: r 0.25 at alpha 0.5 becomes 0.5.
    for (int i = 0; i < kBlockPixels; ++i) {
        const float inv = k.a[i] > 0.0f ? 1.0f / k.a[i] : 0.0f;
        k.r[i] *= inv;
        k.g[i] *= inv;
        k.b[i] *= inv;
    }
    k.premultiplied = false;
}

// Alpha is left as it is and only colour is multiplied, so this undoes unpremultiply for every
// pixel with alpha above zero; pixels at zero alpha had their colour zeroed and stay at zero.
inline void premultiply(Block& k) {
    for (int i = 0; i < kBlockPixels; ++i) {
        const float a = k.a[i];
        k.r[i] *= a;
        k.g[i] *= a;
        k.b[i] *= a;
    }
    k.premultiplied = true;
}

// Rec. 709 luma weights, used by colour controls, vibrance, highlights and the photo effects.
constexpr float kLumaR = 0.2125f, kLumaG = 0.7154f, kLumaB = 0.0721f;

// ---------------------------------------------------------------------------------------------
// Colour kernels

class ColorControls final : public Kernel {
public:
    // Builds the affine form of apply so this kernel can be folded with neighbouring affine
    // kernels; apply itself still computes the steps one by one.
    ColorControls(float b, float c, float s)
        : m_brightness(b)
        , m_contrast(c)
        , m_saturation(s) {
        // The same as a matrix: c ((1 - s) grey + s x - 0.5) + 0.5 + b.
        const double luma[3] = {kLumaR, kLumaG, kLumaB};
        // Row i, column j is c times ((1 - s) luma[j], plus s on the diagonal), and the offset
        // column is 0.5 - 0.5 c + b. Example: b 0, c 1, s 1 gives the identity with offset 0; c 2,
        // s 1 gives 2 on the diagonal and offset -0.5, so 0.5 stays 0.5 and 0.75 becomes 1.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m_matrix[i][j] =
                    float(double(c) * ((1.0 - double(s)) * luma[j] + (i == j ? double(s) : 0.0)));
            m_matrix[i][3] = float(0.5 - 0.5 * double(c) + double(b));
        }
    }
    // Straight colour is needed because the 0.5 pivot of contrast and the added brightness are not
    // proportional to alpha.
    Domain domain() const override { return Domain::Straight; }
    const AffineMatrix* affine() const override { return &m_matrix; }
    // Saturation first mixes each channel with the pixel's luma, then contrast scales about 0.5,
    // then brightness is added. Results are not clamped, so values outside [0, 1] carry on to
    // later steps.
    void apply(Block& k) const override {
        const float bright = m_brightness, con = m_contrast, sat = m_saturation;
        for (int i = 0; i < kBlockPixels; ++i) {
            const float grey = kLumaR * k.r[i] + kLumaG * k.g[i] + kLumaB * k.b[i];
            float r = grey + sat * (k.r[i] - grey);
            float g = grey + sat * (k.g[i] - grey);
            float b = grey + sat * (k.b[i] - grey);
            r = (r - 0.5f) * con + 0.5f;
            g = (g - 0.5f) * con + 0.5f;
            b = (b - 0.5f) * con + 0.5f;
            k.r[i] = r + bright;
            k.g[i] = g + bright;
            k.b[i] = b + bright;
        }
    }

private:
    // The three parameters are kept for apply; m_matrix holds the same transform, filled in the
    // constructor.
    float m_brightness, m_contrast, m_saturation;
    AffineMatrix m_matrix{};
};

// Colour times a factor (exposure), or the whole premultiplied pixel (an alpha-only colour matrix).
class Scale final : public Kernel {
public:
    // Only the diagonal of the colour part is set; the rest of m_matrix, including the offset
    // column, stays zero from its initialiser.
    Scale(float factor, bool withAlpha)
        : m_factor(factor)
        , m_withAlpha(withAlpha) {
        for (int i = 0; i < 3; ++i)
            m_matrix[i][i] = factor;
    }
    // Scaling colour alone commutes with premultiplying because alpha is untouched, so either form
    // works. When alpha is scaled too, the kernel runs on premultiplied pixels, where scaling all
    // four components equals scaling the straight pixel's alpha alone.
    Domain domain() const override { return m_withAlpha ? Domain::Premultiplied : Domain::Any; }
    // With alpha scaled, the kernel is not an RGB affine map, so it offers no matrix and
    // MakeComposedAffine cannot fold it.
    const AffineMatrix* affine() const override { return m_withAlpha ? nullptr : &m_matrix; }
    void apply(Block& k) const override {
        // fa is 1 when alpha is kept, so the same loop serves both forms.
        const float f = m_factor, fa = m_withAlpha ? m_factor : 1.0f;
        for (int i = 0; i < kBlockPixels; ++i) {
            k.r[i] *= f;
            k.g[i] *= f;
            k.b[i] *= f;
            k.a[i] *= fa;
        }
    }

private:
    float m_factor;
    bool m_withAlpha;
    AffineMatrix m_matrix{};
};

// Raises saturation most for pixels whose channels are close together and least for those already
// spread apart.
class Vibrance final : public Kernel {
public:
    explicit Vibrance(float amount)
        : m_amount(amount) {}
    Domain domain() const override { return Domain::Straight; }
    void apply(Block& k) const override {
        const float amount = m_amount;
        for (int i = 0; i < kBlockPixels; ++i) {
            const float r = k.r[i], g = k.g[i], b = k.b[i];
            // The spread of the channels, max minus min, is clamped to [0, 1] so out-of-range
            // values cannot push the factor past its limits.
            const float spread =
                std::clamp(std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)), 0.0f, 1.0f);
            // Example: amount 0.5 and spread 0.2 give s = 1 + 0.5 × 0.8 = 1.4, while spread 1
            // gives s = 1 (no change). A negative amount lowers saturation, and s never drops
            // below 0, which is full grey.
            const float s = std::max(0.0f, 1.0f + amount * (1.0f - spread));
            const float grey = kLumaR * r + kLumaG * g + kLumaB * b;
            k.r[i] = grey + s * (r - grey);
            k.g[i] = grey + s * (g - grey);
            k.b[i] = grey + s * (b - grey);
        }
    }

private:
    float m_amount;
};

class Vignette final : public Kernel {
public:
    // The centre and reach come from the extent passed in, not from the block, so every block of
    // the frame shares one centre. reach is radius times the half diagonal. Example: a 100 × 100
    // extent at the origin with radius 1 has centre (50, 50) and reach about 70.7, so a corner
    // pixel gets d² near 1.
    Vignette(float intensity, float radius, const Extent& e)
        : m_intensity(intensity) {
        m_cx = e.x + e.width * 0.5f;
        m_cy = e.y + e.height * 0.5f;
        const float halfDiagonal = 0.5f * std::hypot(float(e.width), float(e.height));
        // Each factor is kept at 1e-6 or more, so a zero radius or an empty extent gives a huge
        // m_invReach2 rather than a division by zero.
        const float reach = std::max(radius, 1e-6f) * std::max(halfDiagonal, 1e-6f);
        m_invReach2 = 1.0f / (reach * reach);
    }
    // It multiplies colour only and leaves alpha alone, so the result is the same on straight and
    // premultiplied pixels.
    Domain domain() const override { return Domain::Any; }
    void apply(Block& k) const override {
        const float dy = k.y + 0.5f - m_cy;
        const float dy2 = dy * dy;
        const float x0 = k.x + 0.5f - m_cx;
        const float invReach2 = m_invReach2, intensity = m_intensity;
        for (int i = 0; i < kBlockPixels; ++i) {
            const float dx = x0 + float(i);
            // This is the squared distance of the pixel centre relative to the reach, capped at 1,
            // so all pixels beyond the reach get the factor 1 - intensity. The block's pixels lie
            // on one row, at k.x, k.x + 1 and so on.
            const float d2 = std::min((dx * dx + dy2) * invReach2, 1.0f);
            // The factor is kept at 0 or above, so an intensity above 1 blacks out the edge
            // instead of going negative.
            const float f = std::max(0.0f, 1.0f - intensity * d2);
            k.r[i] *= f;
            k.g[i] *= f;
            k.b[i] *= f;
        }
    }

private:
    float m_intensity, m_cx = 0, m_cy = 0, m_invReach2 = 1;
};

// rgb' = M (r, g, b, 1)
class AffineColor final : public Kernel {
public:
    // linear is the caller's statement that M has no offset and so gives the same result on
    // premultiplied colour (M (a c) = a M c). Only then may the kernel skip unpremultiplying.
    explicit AffineColor(const std::array<std::array<float, 4>, 3>& m, bool linear)
        : m_m(m)
        , m_linear(linear) {}
    Domain domain() const override { return m_linear ? Domain::Any : Domain::Straight; }
    const AffineMatrix* affine() const override { return &m_m; }
    void apply(Block& k) const override {
        const auto m = m_m; // a local copy: the compiler then knows the stores below leave it alone
        for (int i = 0; i < kBlockPixels; ++i) {
            const float r = k.r[i], g = k.g[i], b = k.b[i];
            k.r[i] = m[0][0] * r + m[0][1] * g + m[0][2] * b + m[0][3];
            k.g[i] = m[1][0] * r + m[1][1] * g + m[1][2] * b + m[1][3];
            k.b[i] = m[2][0] * r + m[2][1] * g + m[2][2] * b + m[2][3];
        }
    }

private:
    std::array<std::array<float, 4>, 3> m_m;
    bool m_linear;
};

class ColorPolynomial final : public Kernel {
public:
    // Each channel, alpha included, gets its own cubic; m_c[c][j] is the coefficient of x to the
    // j-th power.
    ColorPolynomial(const Vector& r, const Vector& g, const Vector& b, const Vector& a) {
        const Vector* v[4] = {&r, &g, &b, &a};
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 4; ++j)
                m_c[c][j] = float((*v[c])[j]);
    }
    Domain domain() const override { return Domain::Straight; }
    // Reports that alpha is rewritten, so produce re-checks zero-alpha pixels before the next
    // straight-colour step.
    bool changesAlpha() const override { return true; }
    void apply(Block& k) const override {
        float* planes[4] = {k.r, k.g, k.b, k.a};
        for (int c = 0; c < 4; ++c) {
            float* p = planes[c];
            const float c0 = m_c[c][0], c1 = m_c[c][1], c2 = m_c[c][2], c3 = m_c[c][3];
            for (int i = 0; i < kBlockPixels; ++i) {
                const float x = p[i];
                // Horner form of c0 + c1 x + c2 x² + c3 x³. Example: coefficients (0, 1, 0, 0)
                // leave the channel as it is.
                p[i] = c0 + x * (c1 + x * (c2 + x * c3));
            }
        }
    }

private:
    float m_c[4][4];
};

class ColorMatrix final : public Kernel {
public:
    // Rows are the output channels r, g, b, a; the first four columns weigh r, g, b, a, and the
    // fifth is the bias. MakeColorMatrix sends the alpha-only case to Scale instead.
    explicit ColorMatrix(const float (&m)[4][5]) { std::memcpy(m_m, m, sizeof m_m); }
    Domain domain() const override { return Domain::Straight; }
    bool changesAlpha() const override { return true; }
    void apply(Block& k) const override {
        float m[4][5];
        // A local copy, as in AffineColor, so the compiler knows the stores into the block leave
        // the coefficients alone.
        std::memcpy(m, m_m, sizeof m);
        for (int i = 0; i < kBlockPixels; ++i) {
            const float r = k.r[i], g = k.g[i], b = k.b[i], a = k.a[i];
            k.r[i] = m[0][0] * r + m[0][1] * g + m[0][2] * b + m[0][3] * a + m[0][4];
            k.g[i] = m[1][0] * r + m[1][1] * g + m[1][2] * b + m[1][3] * a + m[1][4];
            k.b[i] = m[2][0] * r + m[2][1] * g + m[2][2] * b + m[2][3] * a + m[2][4];
            k.a[i] = m[3][0] * r + m[3][1] * g + m[3][2] * b + m[3][3] * a + m[3][4];
        }
    }

private:
    float m_m[4][5];
};

class ToneCurve final : public Kernel {
public:
    // The spline is turned into a table of five coefficient rows so lookUp can load each row as
    // one vector.
    explicit ToneCurve(const std::array<Vector, 5>& points)
        : m_spline(points) {
        for (int q = 0; q < ToneSpline::kMaxPieces; ++q) {
            m_table[0][q] = m_spline.origin[q];
            m_table[1][q] = m_spline.y[q];
            m_table[2][q] = m_spline.s[q];
            m_table[3][q] = m_spline.c2[q];
            m_table[4][q] = m_spline.c3[q];
        }
    }
    Domain domain() const override { return Domain::Straight; }
    void apply(Block& k) const override {
        if constexpr (kVectors) {
            const hn::ScalableTag<float> d;
            // The vector lookup needs every piece in one vector (at least kMaxPieces lanes), and
            // it loads whole table rows, which hold only kTableLanes floats. Other widths use the
            // scalar selection.
            if (hn::Lanes(d) >= size_t(ToneSpline::kMaxPieces) && hn::Lanes(d) <= size_t(kTableLanes)) {
                lookUp(d, k.r);
                lookUp(d, k.g);
                lookUp(d, k.b);
                return;
            }
        }
        curve(k.r);
        curve(k.g);
        curve(k.b);
    }

private:
    static constexpr int kTableLanes = 16;

    // Where a vector holds every piece: the piece of each lane is the number of piece starts at or
    // below its value (they rise), and its coefficients are looked up across the lanes.
    template <class D> void lookUp(D d, float* p) const {
        // Piece numbers are kept as signed integers of the same width, the type TableLookupLanes
        // indices are made from.
        const hn::RebindToSigned<D> di;
        const auto origin = hn::LoadU(d, m_table[0]), y = hn::LoadU(d, m_table[1]);
        const auto s = hn::LoadU(d, m_table[2]), c2 = hn::LoadU(d, m_table[3]), c3 = hn::LoadU(d, m_table[4]);
        for (int i = 0; i < kBlockPixels; i += int(hn::Lanes(d))) {
            const auto v = hn::LoadU(d, p + i);
            auto piece = hn::Zero(di);
            // A true lane of Ge becomes all bits set, which is -1 as an integer, so subtracting it
            // adds one for each piece start at or below v. Unused starts are infinite and never
            // count. Example: with starts 0.25 and 0.5 for pieces 1 and 2, v 0.3 gets piece 1.
            for (int q = 1; q < ToneSpline::kMaxPieces; ++q)
                piece = hn::Sub(
                    piece, hn::VecFromMask(di, hn::RebindMask(di, hn::Ge(v, hn::Set(d, m_spline.start[q])))));
            // Each lane's piece number picks that piece's coefficients from across the table
            // vectors; every number is below kMaxPieces, which fits in the vector.
            const auto at = hn::IndicesFromVec(d, piece);
            const auto t = hn::Sub(v, hn::TableLookupLanes(origin, at));
            // Horner form of y + t (s + t (c2 + t c3)) with t = v - origin, the same cubic that
            // the scalar curve and ToneSpline::operator() evaluate.
            auto r = hn::MulAdd(t, hn::TableLookupLanes(c3, at), hn::TableLookupLanes(c2, at));
            r = hn::MulAdd(t, r, hn::TableLookupLanes(s, at));
            hn::StoreU(hn::MulAdd(t, r, hn::TableLookupLanes(y, at)), d, p + i);
        }
    }

    // Scalar path: it scans every piece start with selects instead of branches and keeps the last
    // piece whose start is at or below v, which is the piece lookUp picks.
    void curve(float* p) const {
        const ToneSpline sp = m_spline;
        for (int i = 0; i < kBlockPixels; ++i) {
            const float v = p[i];
            float o = sp.origin[0], y = sp.y[0], s = sp.s[0], c2 = sp.c2[0], c3 = sp.c3[0];
            for (int q = 1; q < ToneSpline::kMaxPieces; ++q) {
                const bool in = v >= sp.start[q];
                o = in ? sp.origin[q] : o;
                y = in ? sp.y[q] : y;
                s = in ? sp.s[q] : s;
                c2 = in ? sp.c2[q] : c2;
                c3 = in ? sp.c3[q] : c3;
            }
            const float d = v - o;
            p[i] = y + d * (s + d * (c2 + d * c3));
        }
    }

    ToneSpline m_spline;
    // Per coefficient (origin, y, s, c2, c3), the pieces' values side by side, zero beyond them.
    float m_table[5][kTableLanes] = {};
};

class HighlightShadow final : public Kernel {
public:
    // cut is 0 at highlight 1 and 0.5 at highlight 0; lift is twice the shadow amount.
    HighlightShadow(float highlight, float shadow)
        : m_cut(0.5f * (1.0f - highlight))
        , m_lift(2.0f * shadow) {}
    Domain domain() const override { return Domain::Straight; }
    void apply(Block& k) const override {
        const float cut = m_cut, lift = m_lift;
        for (int i = 0; i < kBlockPixels; ++i) {
            // Luma is clamped to [0, 1] so the two polynomials stay within their range; the colour
            // itself is not clamped.
            const float l = std::clamp(kLumaR * k.r[i] + kLumaG * k.g[i] + kLumaB * k.b[i], 0.0f, 1.0f);
            const float dark = 1.0f - l;
            // lift l (1 - l)² peaks in the shadows and fades at both ends, while cut l³ grows
            // towards the highlights. Example: shadow 0.5 (lift 1) at l = 1/3 adds 4/27, about
            // 0.148; highlight 0 (cut 0.5) at l = 1 subtracts 0.5. The same shift goes to all
            // three channels.
            const float shift = lift * l * dark * dark - cut * l * l * l;
            k.r[i] += shift;
            k.g[i] += shift;
            k.b[i] += shift;
        }
    }

private:
    float m_cut, m_lift;
};

// ---------------------------------------------------------------------------------------------
// Blends: W3C compositing on premultiplied data,
// r = s (1 - ab) + d (1 - as) + as ab B(Cb, Cs), alpha = as + ab - as ab.

// 1 / alpha, or 0 where there is no coverage (so straight colour is 0 there).
inline float inverse(float a) {
    return a > 0.0f ? 1.0f / a : 0.0f;
}

// The planes of blocks that are known to be distinct, so the loops over them vectorise.
struct Planes {
    float* __restrict r;
    float* __restrict g;
    float* __restrict b;
    float* __restrict a;
    // Copies the four plane pointers. __restrict promises that writes through one do not reach
    // memory seen through another restricted pointer in the same loop, which produce keeps by
    // never passing a block as both output and input.
    explicit Planes(Block& k)
        : r(k.r)
        , g(k.g)
        , b(k.b)
        , a(k.a) {}
};
struct ConstPlanes {
    const float* __restrict r;
    const float* __restrict g;
    const float* __restrict b;
    const float* __restrict a;
    explicit ConstPlanes(const Block& k)
        : r(k.r)
        , g(k.g)
        , b(k.b)
        , a(k.a) {}
};

// The luminosity of the W3C non-separable modes, with its own weights (0.3, 0.59, 0.11), unlike
// the Rec. 709 luma above.
inline float lum(float r, float g, float b) {
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

inline void clipColor(float& r, float& g, float& b) {
    const float l = lum(r, g, b);
    const float n = std::min(r, std::min(g, b));
    const float x = std::max(r, std::max(g, b));
    // Pulls a colour with a negative channel towards its luminosity until the smallest channel is
    // 0, keeping l unchanged; the l - n > 0 test avoids dividing by zero. Example: l 0.2 and n
    // -0.2 give f 0.5.
    if (n < 0.0f && l - n > 0.0f) {
        const float f = l / (l - n);
        r = l + (r - l) * f;
        g = l + (g - l) * f;
        b = l + (b - l) * f;
    }
    // Likewise scales a colour with a channel above 1 about l until the largest channel is exactly
    // 1.
    if (x > 1.0f && x - l > 0.0f) {
        const float f = (1.0f - l) / (x - l);
        r = l + (r - l) * f;
        g = l + (g - l) * f;
        b = l + (b - l) * f;
    }
}

// Moves all three channels by the same amount to reach luminosity l, then brings them back into
// range without changing l.
inline void setLum(float& r, float& g, float& b, float l) {
    const float d = l - lum(r, g, b);
    r += d;
    g += d;
    b += d;
    clipColor(r, g, b);
}

class BlendKernel : public Kernel {
public:
    // All blends work on premultiplied pixels. isBlend tells them apart from per-pixel kernels;
    // their blend writes a third block from a source and a backdrop.
    Domain domain() const override { return Domain::Premultiplied; }
    bool isBlend() const override { return true; }
};

class SourceOver final : public BlendKernel {
public:
    // Premultiplied source over: out = s + d (1 - as), for colour and alpha alike. Example: an
    // opaque source (as 1) replaces the backdrop, and as 0 leaves it.
    void blend(Block& out, const Block& s, const Block& d) const override {
        Planes o(out);
        const ConstPlanes sp(s), dp(d);
        for (int i = 0; i < kBlockPixels; ++i) {
            const float keep = 1.0f - sp.a[i];
            o.r[i] = sp.r[i] + dp.r[i] * keep;
            o.g[i] = sp.g[i] + dp.g[i] * keep;
            o.b[i] = sp.b[i] + dp.b[i] * keep;
            o.a[i] = sp.a[i] + dp.a[i] * keep;
        }
    }
};

// Modes with a `scaled(s, d, as, ad)`: as ab B(d / ab, s / as) worked out on the premultiplied
// colour, with no division (it is zero where either alpha is, as as ab is).
template <typename B>
concept ScaledBlend = requires(float v) {
    { B::scaled(v, v, v, v) } -> std::same_as<float>;
};

template <typename B> class SeparableBlend final : public BlendKernel {
public:
    // out, s and d must be three distinct blocks because of the restricted pointers; produce
    // passes it a separate result block.
    void blend(Block& out, const Block& s, const Block& d) const override {
        Planes o(out);
        const ConstPlanes sp(s), dp(d);
        // Chosen at compile time: modes that have scaled need no division at all.
        if constexpr (ScaledBlend<B>) {
            for (int i = 0; i < kBlockPixels; ++i) {
                const float as = sp.a[i], ad = dp.a[i];
                const float ks = 1.0f - ad, kd = 1.0f - as;
                // The blend term is only added where both alphas are above zero; elsewhere only
                // the two coverage terms remain.
                const bool both = as > 0.0f && ad > 0.0f;
                o.r[i] = sp.r[i] * ks + dp.r[i] * kd + (both ? B::scaled(sp.r[i], dp.r[i], as, ad) : 0.0f);
                o.g[i] = sp.g[i] * ks + dp.g[i] * kd + (both ? B::scaled(sp.g[i], dp.g[i], as, ad) : 0.0f);
                o.b[i] = sp.b[i] * ks + dp.b[i] * kd + (both ? B::scaled(sp.b[i], dp.b[i], as, ad) : 0.0f);
                o.a[i] = as + ad - as * ad;
            }
            return;
        }
        // General path: straight colours are found by multiplying with 1 / alpha (0 where alpha is
        // 0), so B sees backdrop and source colour. The factor as ad then makes the term vanish
        // wherever either alpha is 0.
        for (int i = 0; i < kBlockPixels; ++i) {
            const float as = sp.a[i], ad = dp.a[i], both = as * ad;
            const float ks = 1.0f - ad, kd = 1.0f - as;
            const float is = inverse(as), id = inverse(ad);
            o.r[i] = sp.r[i] * ks + dp.r[i] * kd + both * B::f(dp.r[i] * id, sp.r[i] * is);
            o.g[i] = sp.g[i] * ks + dp.g[i] * kd + both * B::f(dp.g[i] * id, sp.g[i] * is);
            o.b[i] = sp.b[i] * ks + dp.b[i] * kd + both * B::f(dp.b[i] * id, sp.b[i] * is);
            o.a[i] = as + ad - both;
        }
    }
};

struct ScreenB {
    static float f(float cb, float cs) { return cb + cs - cb * cs; }
    // as ad (cb + cs - cb cs) with cb = d / ad and cs = s / as works out to as d + ad s - s d.
    static float scaled(float s, float d, float as, float ad) { return as * d + ad * s - s * d; }
};
struct MultiplyB {
    static float f(float cb, float cs) { return cb * cs; }
    // as ad cb cs = s d, with no alpha left in it.
    static float scaled(float s, float d, float, float) { return s * d; }
};
struct LightenB {
    static float f(float cb, float cs) { return std::max(cb, cs); }
};
struct OverlayB { // hard light with backdrop and source swapped
    static float f(float cb, float cs) {
        const float t = 2.0f * cb;
        return cb <= 0.5f ? cs * t : cs + (t - 1.0f) - cs * (t - 1.0f);
    }
    // cb <= 0.5 is 2 d <= ab.
    static float scaled(float s, float d, float as, float ad) {
        // First branch: as ad cs 2 cb = 2 s d. Second: as ad (1 - (1 - cs)(2 - 2 cb)) = as ad - 2
        // (ad - d)(as - s).
        return 2.0f * d <= ad ? 2.0f * s * d : as * ad - 2.0f * (ad - d) * (as - s);
    }
};
struct SoftLightB {
    static float f(float cb, float cs) {
        // W3C soft light: a source at or below 0.5 darkens the backdrop, and one above 0.5
        // lightens it towards D(cb).
        if (cs <= 0.5f) return cb - (1.0f - 2.0f * cs) * cb * (1.0f - cb);
        // D(cb) is a cubic up to 0.25 and the square root above it; the max with 0 keeps sqrt away
        // from a negative backdrop.
        const float d = cb <= 0.25f ? ((16.0f * cb - 12.0f) * cb + 4.0f) * cb : std::sqrt(std::max(cb, 0.0f));
        return cb + (2.0f * cs - 1.0f) * (d - cb);
    }
};
struct DivideB { // backdrop divided by source, kept within [0, 1]
    static float f(float cb, float cs) {
        // A zero source gives 1 for any lit backdrop and 0 for a black one, and the quotient is
        // then clamped. Example: cb 0.3 and cs 0.6 give 0.5; cb 0.8 and cs 0.4 give 2, clamped to
        // 1.
        const float q = cs > 0.0f ? cb / cs : (cb > 0.0f ? 1.0f : 0.0f);
        return std::min(std::max(q, 0.0f), 1.0f);
    }
};

// Luminosity true gives the backdrop's colour with the source's luminosity; false (Color mode)
// gives the source's hue and saturation with the backdrop's luminosity.
template <bool Luminosity> class NonSeparableBlend final : public BlendKernel {
public:
    void blend(Block& out, const Block& s, const Block& d) const override {
        // It reads s and d through plain Block fields and keeps each result in locals until every
        // input of the pixel is read.
        for (int i = 0; i < kBlockPixels; ++i) {
            const float as = s.a[i], ad = d.a[i], both = as * ad;
            const float is = inverse(as), id = inverse(ad);
            const float sr = s.r[i] * is, sg = s.g[i] * is, sb = s.b[i] * is;
            const float dr = d.r[i] * id, dg = d.g[i] * id, db = d.b[i] * id;
            float r, g, b;
            if (Luminosity) {
                r = dr, g = dg, b = db;
                setLum(r, g, b, lum(sr, sg, sb));
            } else {
                r = sr, g = sg, b = sb;
                setLum(r, g, b, lum(dr, dg, db));
            }
            const float ks = 1.0f - ad, kd = 1.0f - as;
            // The same compositing as the separable blends: both is as ad, so pixels where either
            // side is uncovered keep only the coverage terms.
            const float rr = s.r[i] * ks + d.r[i] * kd + both * r;
            const float rg = s.g[i] * ks + d.g[i] * kd + both * g;
            const float rb = s.b[i] * ks + d.b[i] * kd + both * b;
            out.r[i] = rr;
            out.g[i] = rg;
            out.b[i] = rb;
            out.a[i] = as + ad - both;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Gradient

class LinearGradient final : public PixelSource {
public:
    // Points are in the frame's bottom-left coordinates (see load); the two colours are straight
    // RGBA and are premultiplied per pixel in load.
    LinearGradient(const Vector& p0, const Vector& p1, const Vector& c0, const Vector& c1) {
        m_x0 = float(p0[0]);
        m_y0 = float(p0[1]);
        m_dx = float(p1[0] - p0[0]);
        m_dy = float(p1[1] - p0[1]);
        const float len2 = m_dx * m_dx + m_dy * m_dy;
        // A zero-length gradient makes invLen2 0, so t is 0 everywhere and the whole block takes
        // the first colour.
        m_invLen2 = len2 > 0.0f ? 1.0f / len2 : 0.0f;
        for (int i = 0; i < 4; ++i) {
            m_c0[i] = float(c0[i]);
            m_c1[i] = float(c1[i]);
        }
    }
    void load(Block& k) const override {
        // Points are given with the origin at the bottom-left of the frame; pixel centres of row
        // y sit at frameHeight - y - 0.5 in those coordinates.
        const float qy = k.frameHeight - float(k.y) - 0.5f - m_y0;
        const float qx0 = float(k.x) + 0.5f - m_x0;
        const float dx = m_dx, dy = m_dy, invLen2 = m_invLen2;
        const float r0 = m_c0[0], g0 = m_c0[1], b0 = m_c0[2], a0 = m_c0[3];
        const float dr = m_c1[0] - r0, dg = m_c1[1] - g0, db = m_c1[2] - b0, da = m_c1[3] - a0;
        for (int i = 0; i < kBlockPixels; ++i) {
            const float qx = qx0 + float(i);
            // t is the pixel centre's projection onto p0 → p1 divided by the squared length, then
            // clamped to [0, 1]. Example: with p0 (0, 0) and p1 (100, 0), the pixel at x 49 has qx
            // 49.5 and t 0.495.
            const float t = std::min(std::max((qx * dx + qy * dy) * invLen2, 0.0f), 1.0f);
            const float a = a0 + t * da;
            // Colour and alpha are interpolated separately, then colour is multiplied by the
            // interpolated alpha, so the block leaves premultiplied, as produce expects of a base.
            k.r[i] = a * (r0 + t * dr);
            k.g[i] = a * (g0 + t * dg);
            k.b[i] = a * (b0 + t * db);
            k.a[i] = a;
        }
    }

private:
    float m_x0, m_y0, m_dx, m_dy, m_invLen2;
    float m_c0[4], m_c1[4];
};

// The pass over one block: the base's pixels, then every step.
void produce(const Program& p, Block& k) {
    // The base fills the block's planes; its position and count were set by reset beforehand.
    p.base->load(k);
    // The block starts the pass marked premultiplied, the form the bases produce.
    k.premultiplied = true;
    // A blend writes into the other of two blocks, which carries on from there; the pixels end in k.
    Block spare;
    Block* c = &k;
    bool unclean = false; // straight colour whose alpha a kernel changed, not yet re-checked
    for (const Program::Step& s : p.steps) {
        const Kernel::Domain d = s.domain;
        // A blend step produces the other program for the same pixels into its own block,
        // recursively, so nested blends each get their own blocks on the stack.
        if (s.blend) {
            Block o;
            o.reset(c->x, c->y, c->count, c->frameHeight);
            produce(*s.other, o);
            // Blends read premultiplied pixels. This premultiply also settles an unclean straight
            // block, since a zero alpha zeroes its colour.
            if (!c->premultiplied) premultiply(*c);
            // The result goes to whichever of k and spare does not hold the current pixels, so the
            // output never aliases an input of blend.
            Block* result = c == &k ? &spare : &k;
            result->x = c->x;
            result->y = c->y;
            result->count = c->count;
            result->frameHeight = c->frameHeight;
            result->premultiplied = true;
            // With otherIsBackground, the other program is the backdrop and the current pixels are
            // the source; otherwise the current pixels are the backdrop.
            if (s.otherIsBackground)
                s.kernel->blend(*result, *c, o);
            else
                s.kernel->blend(*result, o, *c);
            c = result;
            continue;
        }
        // For straight steps, premultiplied pixels are converted; already straight pixels are only
        // re-checked when an earlier straight step changed alpha.
        if (d == Kernel::Domain::Straight) {
            if (c->premultiplied) {
                unpremultiply(*c);
            } else if (unclean) {
                // What a premultiply and unpremultiply between the stages would leave.
                for (int i = 0; i < kBlockPixels; ++i) {
                    // A pixel whose alpha dropped to 0 or below keeps no colour, as a round trip
                    // through premultiplied form would leave it; pixels with alpha above 0 keep
                    // their straight colour unchanged.
                    const bool keep = c->a[i] > 0.0f;
                    c->r[i] = keep ? c->r[i] : 0.0f;
                    c->g[i] = keep ? c->g[i] : 0.0f;
                    c->b[i] = keep ? c->b[i] : 0.0f;
                }
            }
            unclean = false;
        } else if (d == Kernel::Domain::Premultiplied && !c->premultiplied) {
            premultiply(*c);
        }
        s.kernel->apply(*c);
        // Only a straight step that rewrites alpha leaves stale colour behind; a premultiplied
        // step that changes alpha keeps colour and alpha consistent.
        if (d == Kernel::Domain::Straight && s.changesAlpha) unclean = true;
    }
    // Whatever the last step was, the pass ends premultiplied, and the pixels are copied into k if
    // the last blend wrote to spare.
    if (!c->premultiplied) premultiply(*c);
    if (c != &k) {
        std::memcpy(k.r, c->r, sizeof k.r);
        std::memcpy(k.g, c->g, sizeof k.g);
        std::memcpy(k.b, c->b, sizeof k.b);
        std::memcpy(k.a, c->a, sizeof k.a);
        k.premultiplied = true;
    }
}

} // namespace

KernelPtr MakeColorControls(float b, float c, float s) {
    return std::make_shared<ColorControls>(b, c, s);
}
KernelPtr MakeExposure(float ev) {
    // Exposure is in stops: ev 1 doubles colour, ev -1 halves it, and alpha is not scaled.
    return std::make_shared<Scale>(std::exp2(ev), false);
}
KernelPtr MakeVibrance(float amount) {
    return std::make_shared<Vibrance>(amount);
}
KernelPtr MakeVignette(float intensity, float radius, const Extent& extent) {
    return std::make_shared<Vignette>(intensity, radius, extent);
}

KernelPtr MakeHueAdjust(float angle) {
    // Rotation of the colour cube about its grey axis (1, 1, 1) / sqrt(3), by Rodrigues' formula.
    const double c = std::cos(angle), s = std::sin(angle) / std::sqrt(3.0), t = (1.0 - c) / 3.0;
    std::array<std::array<float, 4>, 3> m{};
    const double cross[3][3] = {{0, -1, 1}, {1, 0, -1}, {-1, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = float((i == j ? c : 0.0) + s * cross[i][j] + t);
    // Each row sums to c + 3 t = 1, so greys stay grey, and angle 0 gives the identity. With no
    // offset the matrix is linear and can run on premultiplied colour.
    return std::make_shared<AffineColor>(m, true);
}

KernelPtr MakeColorPolynomial(const Vector& r, const Vector& g, const Vector& b, const Vector& a) {
    return std::make_shared<ColorPolynomial>(r, g, b, a);
}

KernelPtr MakeToneCurve(const std::array<Vector, 5>& points) {
    return std::make_shared<ToneCurve>(points);
}

KernelPtr MakeColorMatrix(const Vector& r, const Vector& g, const Vector& b, const Vector& a,
                          const Vector& bias) {
    const Vector* rows[4] = {&r, &g, &b, &a};
    float m[4][5];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m[i][j] = float((*rows[i])[j]);
        m[i][4] = float(bias[i]);
    }
    // The comparisons are exact: only a colour part exactly equal to the identity, with no alpha
    // weight and no bias, counts.
    const bool identityColour = m[0][0] == 1 && m[0][1] == 0 && m[0][2] == 0 && m[0][3] == 0 &&
                                m[0][4] == 0 && m[1][0] == 0 && m[1][1] == 1 && m[1][2] == 0 &&
                                m[1][3] == 0 && m[1][4] == 0 && m[2][0] == 0 && m[2][1] == 0 &&
                                m[2][2] == 1 && m[2][3] == 0 && m[2][4] == 0;
    // The alpha row weighs only alpha itself and has no bias.
    const bool alphaOnly = m[3][0] == 0 && m[3][1] == 0 && m[3][2] == 0 && m[3][4] == 0;
    // Such a matrix only scales alpha. Scale in its premultiplied form does the same by scaling
    // all four components and needs no straight conversion. A negative factor is taken as 0.
    if (identityColour && alphaOnly) return std::make_shared<Scale>(std::max(m[3][3], 0.0f), true);
    return std::make_shared<ColorMatrix>(m);
}

KernelPtr MakeHighlightShadow(float highlight, float shadow) {
    return std::make_shared<HighlightShadow>(highlight, shadow);
}

KernelPtr MakeAffineColor(const std::array<std::array<float, 4>, 3>& rows) {
    return std::make_shared<AffineColor>(rows, false);
}

KernelPtr MakeComposedAffine(const Kernel& first, const Kernel& second) {
    const Kernel::AffineMatrix *a = first.affine(), *b = second.affine();
    // Only two kernels that both offer a matrix compose; otherwise nullptr is returned.
    if (!a || !b) return nullptr;
    // b (a (r, g, b, 1)): the product of b with a and a last row (0, 0, 0, 1), in double.
    Kernel::AffineMatrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // Column 3 starts from b's offset, because the product of a row with a's last row (0,
            // 0, 0, 1) adds exactly that offset.
            double sum = j == 3 ? double((*b)[i][3]) : 0.0;
            for (int k = 0; k < 3; ++k)
                sum += double((*b)[i][k]) * double((*a)[k][j]);
            m[i][j] = float(sum);
        }
    // The composite only skips the straight conversion when both parts did; otherwise it runs on
    // straight colour.
    const bool linear = first.domain() == Kernel::Domain::Any && second.domain() == Kernel::Domain::Any;
    return std::make_shared<AffineColor>(m, linear);
}

KernelPtr MakeBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::SourceOver:
        return std::make_shared<SourceOver>();
    case BlendMode::Screen:
        return std::make_shared<SeparableBlend<ScreenB>>();
    case BlendMode::Overlay:
        return std::make_shared<SeparableBlend<OverlayB>>();
    case BlendMode::Lighten:
        return std::make_shared<SeparableBlend<LightenB>>();
    case BlendMode::Luminosity:
        return std::make_shared<NonSeparableBlend<true>>();
    case BlendMode::Color:
        return std::make_shared<NonSeparableBlend<false>>();
    case BlendMode::Multiply:
        return std::make_shared<SeparableBlend<MultiplyB>>();
    case BlendMode::Divide:
        return std::make_shared<SeparableBlend<DivideB>>();
    case BlendMode::SoftLight:
        return std::make_shared<SeparableBlend<SoftLightB>>();
    }
    // A mode value outside the cases above falls back to source over.
    return std::make_shared<SourceOver>();
}

std::shared_ptr<const PixelSource> MakeLinearGradient(const Vector& p0, const Vector& p1, const Vector& c0,
                                                      const Vector& c1) {
    return std::make_shared<LinearGradient>(p0, p1, c0, c1);
}

void ProduceRow(const Program& program, int y, int x, int count, float frameHeight, float* rgba, int stride,
                int channels, int channelStride) {
    Block k;
    // The row is cut into blocks of kBlockPixels, and the last one may be partial. Example: if
    // kBlockPixels were 64, count 150 would give blocks of 64, 64 and 22.
    for (int done = 0; done < count; done += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - done);
        k.reset(x + done, y, n, frameHeight);
        produce(program, k);
        // out points at the block's first pixel; for planar output stride is 1, so this is the
        // offset within each plane.
        float* __restrict out = rgba + size_t(stride) * size_t(done);
        // stride 1 means planar output: channels planes, channelStride floats apart, with n floats
        // written to each.
        if (stride == 1) { // a plane per channel
            const float* planes[4] = {k.r, k.g, k.b, k.a};
            for (int c = 0; c < channels; ++c) {
                float* to = out + size_t(c) * size_t(channelStride);
                if (n == kBlockPixels) // a copy of a known size is a few vector moves
                    std::memcpy(to, planes[c], sizeof k.r);
                else
                    std::memcpy(to, planes[c], size_t(n) * sizeof(float));
            }
        } else if (channels == 3) {
            // Three channels are interleaved at stride floats per pixel; alpha is not written.
            for (int i = 0; i < n; ++i) {
                float* p = out + size_t(stride) * i;
                p[0] = k.r[i];
                p[1] = k.g[i];
                p[2] = k.b[i];
            }
        } else if (stride == 4) {
            // Four floats per pixel, back to back: whole vectors are interleaved by
            // StoreInterleaved4, and the remainder is written pixel by pixel.
            int i = 0;
            if constexpr (kVectors) {
                const hn::ScalableTag<float> d;
                const int lanes = int(hn::Lanes(d));
                for (; i + lanes <= n; i += lanes)
                    hn::StoreInterleaved4(hn::LoadU(d, k.r + i), hn::LoadU(d, k.g + i), hn::LoadU(d, k.b + i),
                                          hn::LoadU(d, k.a + i), d, out + 4 * i);
            }
            for (; i < n; ++i) {
                out[4 * i] = k.r[i];
                out[4 * i + 1] = k.g[i];
                out[4 * i + 2] = k.b[i];
                out[4 * i + 3] = k.a[i];
            }
        } else {
            // Any other stride gets the four channels at the start of each pixel, and the floats
            // between are left as they were.
            for (int i = 0; i < n; ++i) {
                float* p = out + size_t(stride) * i;
                p[0] = k.r[i];
                p[1] = k.g[i];
                p[2] = k.b[i];
                p[3] = k.a[i];
            }
        }
    }
}

// Interleaved float pixels of C channels (4: RGBA; 3: the colour alone, alpha left as it was).
template <int C> void loadChannels(const float* pixels, int count, Block& k, int offset) {
    // offset is where in the block the pixels go, so one block can be filled from several runs;
    // count pixels are written from there.
    const float* __restrict p = pixels;
    float* __restrict planes[4] = {k.r + offset, k.g + offset, k.b + offset, k.a + offset};
    int i = 0;
    // Whole vectors are de-interleaved into planes; the remaining pixels, or all of them on
    // baseline builds, go through the scalar loop below.
    if constexpr (kVectors) {
        const hn::ScalableTag<float> d;
        const int lanes = int(hn::Lanes(d));
        for (; i + lanes <= count; i += lanes) {
            hn::Vec<decltype(d)> v[4];
            if constexpr (C == 4)
                hn::LoadInterleaved4(d, p + 4 * i, v[0], v[1], v[2], v[3]);
            else
                hn::LoadInterleaved3(d, p + 3 * i, v[0], v[1], v[2]);
            for (int c = 0; c < C; ++c)
                hn::StoreU(v[c], d, planes[c] + i);
        }
    }
    for (; i < count; ++i)
        for (int c = 0; c < C; ++c)
            planes[c][i] = p[C * i + c];
}

void LoadInterleaved(const float* rgba, int count, Block& k, int offset) {
    loadChannels<4>(rgba, count, k, offset);
}

void LoadInterleaved3(const float* rgb, int count, Block& k, int offset) {
    loadChannels<3>(rgb, count, k, offset);
}

// Each pixel is one 32-bit word in the processor's byte order, with alpha in the top byte followed
// by red, green and blue. The bytes are scaled as they are, without premultiplying. Example: word
// 0x80FF0000 gives alpha 128/255, about 0.502, and red 1.
void LoadARGB32(const uint8_t* pixels, int count, Block& k, int offset) {
    constexpr float scale = 1.0f / 255.0f;
    float* __restrict r = k.r + offset;
    float* __restrict g = k.g + offset;
    float* __restrict b = k.b + offset;
    float* __restrict a = k.a + offset;
    for (int i = 0; i < count; ++i) {
        uint32_t w;
        // memcpy reads the word from a byte pointer with no alignment requirement.
        std::memcpy(&w, pixels + 4 * size_t(i), 4);
        r[i] = float((w >> 16) & 0xff) * scale;
        g[i] = float((w >> 8) & 0xff) * scale;
        b[i] = float(w & 0xff) * scale;
        a[i] = float(w >> 24) * scale;
    }
}

// The same unpacking as LoadARGB32, written as interleaved RGBA floats.
void LoadARGB32Row(const uint8_t* pixels, int count, float* rgba) {
    constexpr float scale = 1.0f / 255.0f;
    float* __restrict out = rgba;
    for (int i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, pixels + 4 * size_t(i), 4);
        out[4 * i] = float((w >> 16) & 0xff) * scale;
        out[4 * i + 1] = float((w >> 8) & 0xff) * scale;
        out[4 * i + 2] = float(w & 0xff) * scale;
        out[4 * i + 3] = float(w >> 24) * scale;
    }
}

// Clamped first, so NaN ends as 0 and infinities as 0 or 255.
inline uint32_t toByte(float v) {
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5, which becomes 128, and 1 gives 255.
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// One premultiplied pixel as an ARGB32 word, every colour component at or below alpha.
inline uint32_t packARGB32(float r, float g, float b, float a) {
    // Each colour byte is capped at the alpha byte, so the word stays valid premultiplied data
    // even after rounding or out-of-range input. Example: r 0.6 with a 0.5 gives 153, capped to
    // 128.
    const uint32_t a8 = toByte(a);
    return (a8 << 24) | (std::min(toByte(r), a8) << 16) | (std::min(toByte(g), a8) << 8) |
           std::min(toByte(b), a8);
}

// Takes premultiplied interleaved RGBA floats and writes count words in the processor's byte
// order.
void StoreARGB32Row(const float* rgba, int count, uint8_t* pixels) {
    const float* __restrict in = rgba;
    for (int i = 0; i < count; ++i) {
        const uint32_t w = packARGB32(in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3]);
        std::memcpy(pixels + 4 * size_t(i), &w, 4);
    }
}

// The pass straight to 8-bit pixels: each block's planes packed as they come out. Whole blocks
// go straight to memory where the row allows (16-byte aligned): the pixels are the render's
// result, read by whoever asked for it, so their lines are not first read in.
void ProduceARGB32Row(const Program& program, int y, int x, int count, float frameHeight, uint8_t* pixels) {
    Block k;
    bool streamed = false;
    // streamed records whether any non-temporal store was made, so the flush at the end happens
    // only then.
    for (int done = 0; done < count; done += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - done);
        k.reset(x + done, y, n, frameHeight);
        produce(program, k);
        uint8_t* __restrict out = pixels + 4 * size_t(done);
#if (HWY_TARGET & (HWY_EMU128 | HWY_SCALAR)) == 0
        {
            // Only a whole block at a 16-byte aligned address is streamed; partial blocks and
            // unaligned rows are written word by word below.
            if (n == kBlockPixels && reinterpret_cast<uintptr_t>(out) % 16 == 0) {
                // The words are packed into an aligned buffer first, since Load needs aligned
                // memory, and then streamed four at a time in 128-bit stores.
                HWY_ALIGN uint32_t words[kBlockPixels];
                for (int i = 0; i < kBlockPixels; ++i)
                    words[i] = packARGB32(k.r[i], k.g[i], k.b[i], k.a[i]);
                const hn::Full128<uint32_t> d;
                for (int i = 0; i < kBlockPixels; i += int(hn::Lanes(d)))
                    hn::Stream(hn::Load(d, words + i), d, reinterpret_cast<uint32_t*>(out) + i);
                streamed = true;
                continue;
            }
        }
#endif
        for (int i = 0; i < n; ++i) {
            const uint32_t w = packARGB32(k.r[i], k.g[i], k.b[i], k.a[i]);
            std::memcpy(out + 4 * size_t(i), &w, 4);
        }
    }
    // FlushStream orders the streamed stores before anything the caller does next with the pixels.
    if (streamed) hwy::FlushStream();
}

} // namespace HWY_NAMESPACE
} // namespace fx::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx::detail {

// Zeroes all four planes; position, count and the premultiplied flag are left as they are.
void Block::clear() {
    std::memset(r, 0, sizeof r);
    std::memset(g, 0, sizeof g);
    std::memset(b, 0, sizeof b);
    std::memset(a, 0, sizeof a);
}

void Block::reset(int x0, int row, int pixels, float height) {
    // Only pixels beyond the count are zeroed, so kernels running over the whole block see
    // transparent black there; the first pixels are left for the base to fill.
    for (int i = pixels; i < kBlockPixels; ++i)
        r[i] = g[i] = b[i] = a[i] = 0.0f;
    x = x0;
    y = row;
    count = pixels;
    frameHeight = height;
    // A fresh block starts as premultiplied, as produce and the bases expect.
    premultiplied = true;
}

void prefetch(const void* from, size_t bytes) {
    const char* p = static_cast<const char*>(from);
    // Issues one prefetch per 64 bytes from the start as a hint only; for 0 bytes nothing is
    // fetched.
    for (size_t i = 0; i < bytes; i += 64)
        hwy::Prefetch(p + i);
}

// The default kernel methods do nothing: a blend kernel leaves apply alone, and a per-pixel kernel
// leaves blend alone.
void Kernel::apply(Block&) const {}
void Kernel::blend(Block&, const Block&, const Block&) const {}

// ---------------------------------------------------------------------------------------------
// Tone spline

ToneSpline::ToneSpline(const std::array<Vector, 5>& input) {
    std::vector<std::pair<double, double>> pts;
    for (const Vector& p : input)
        pts.emplace_back(p[0], p[1]);
    // Points are sorted by x. The sort is stable, so equal x values keep their given order, and
    // unique keeps the first of them. Example: x values 0, 0.5, 0.5, 1, 1 leave three points.
    std::stable_sort(pts.begin(), pts.end(), [](auto& l, auto& r) { return l.first < r.first; });
    pts.erase(std::unique(pts.begin(), pts.end(), [](auto& l, auto& r) { return l.first == r.first; }),
              pts.end());
    const int n = int(pts.size());
    // Starts of unused pieces are infinite, so no value ever selects them.
    start.fill(INFINITY);
    // With fewer than two distinct points there is one piece, holding the point's y, or 0 when
    // there are no points.
    if (n < 2) {
        pieces = 1;
        y[0] = float(pts.empty() ? 0.0 : pts[0].second);
        return;
    }
    // Natural spline: second derivatives m with m[0] = m[n-1] = 0 (Thomas algorithm).
    std::vector<double> h(n - 1), m(n, 0.0), diag(n, 0.0), rhs(n, 0.0);
    // h[i] is the width of segment i, which is always positive after the sort and dedup.
    for (int i = 0; i + 1 < n; ++i)
        h[i] = pts[i + 1].first - pts[i].first;
    auto slope = [&](int i) { return (pts[i + 1].second - pts[i].second) / h[i]; };
    // These are the inner rows of the tridiagonal system h[i-1] m[i-1] + 2 (h[i-1] + h[i]) m[i] +
    // h[i] m[i+1] = 6 (slope i - slope i-1), with m fixed at 0 at both ends.
    for (int i = 1; i + 1 < n; ++i) {
        diag[i] = 2.0 * (h[i - 1] + h[i]);
        rhs[i] = 6.0 * (slope(i) - slope(i - 1));
    }
    // Forward elimination starts at row 2, since row 1 has no unknown to its left.
    for (int i = 2; i + 1 < n; ++i) {
        const double w = h[i - 1] / diag[i - 1];
        diag[i] -= w * h[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    // Back substitution runs from the last inner row, whose right neighbour m[n-1] is 0 and so is
    // left out. Example: with three points only m[1] = rhs[1] / diag[1] is solved.
    for (int i = n - 2; i >= 1; --i)
        m[i] = (rhs[i] - (i + 1 < n - 1 ? h[i] * m[i + 1] : 0.0)) / diag[i];

    // Piece 0 lies left of the first point, pieces 1 to n-1 are the segments, and piece n lies
    // right of the last point.
    pieces = n + 1;
    // Left of the first point: the line with the first segment's starting slope.
    const double s0 = slope(0) - h[0] * (2.0 * m[0] + m[1]) / 6.0;
    origin[0] = float(pts[0].first);
    y[0] = float(pts[0].second);
    s[0] = float(s0);
    // Piece i+1 is segment i, expanded about its left point as y + s d + c2 d² + c3 d³, with the
    // spline's slope s there, c2 = m/2 and c3 = (m[i+1] - m[i]) / (6 h).
    for (int i = 0; i + 1 < n; ++i) {
        const int q = i + 1;
        start[q] = origin[q] = float(pts[i].first);
        y[q] = float(pts[i].second);
        s[q] = float(slope(i) - h[i] * (2.0 * m[i] + m[i + 1]) / 6.0);
        c2[q] = float(m[i] / 2.0);
        c3[q] = float((m[i + 1] - m[i]) / (6.0 * h[i]));
    }
    const int last = n - 1;
    start[n] = origin[n] = float(pts[last].first);
    y[n] = float(pts[last].second);
    // Right of the last point, piece n uses the end slope of the last segment, where m[last] is 0.
    s[n] = float(slope(last - 1) + h[last - 1] * (2.0 * m[last] + m[last - 1]) / 6.0);
}

// Evaluates one value in scalar form with the same piece selection as ToneCurve: the last piece
// whose start is at or below v.
float ToneSpline::operator()(float v) const {
    int q = 0;
    for (int i = 1; i < kMaxPieces; ++i)
        if (v >= start[i]) q = i;
    const float d = v - origin[q];
    return y[q] + d * (s[q] + d * (c2[q] + d * c3[q]));
}

// ---------------------------------------------------------------------------------------------
// Dispatch to the best target

HWY_EXPORT(ProduceRow);
HWY_EXPORT(ProduceARGB32Row);
HWY_EXPORT(LoadInterleaved);
HWY_EXPORT(LoadInterleaved3);
HWY_EXPORT(LoadARGB32);
HWY_EXPORT(MakeColorControls);
HWY_EXPORT(MakeExposure);
HWY_EXPORT(MakeVibrance);
HWY_EXPORT(MakeVignette);
HWY_EXPORT(MakeHueAdjust);
HWY_EXPORT(MakeColorPolynomial);
HWY_EXPORT(MakeToneCurve);
HWY_EXPORT(MakeColorMatrix);
HWY_EXPORT(MakeHighlightShadow);
HWY_EXPORT(MakeAffineColor);
HWY_EXPORT(MakeComposedAffine);
HWY_EXPORT(MakeBlend);
HWY_EXPORT(MakeLinearGradient);

// HWY_EXPORT above builds a table of each function's per-target versions, and HWY_DYNAMIC_DISPATCH
// calls the one for the best target the processor supports.
void Program::produceRow(int y, int x, int count, float frameHeight, float* rgba, int pixelStride,
                         int channels, int channelStride) const {
    HWY_DYNAMIC_DISPATCH(ProduceRow)
    (*this, y, x, count, frameHeight, rgba, pixelStride, channels, channelStride);
}

void Program::produceARGB32Row(int y, int x, int count, float frameHeight, uint8_t* pixels) const {
    HWY_DYNAMIC_DISPATCH(ProduceARGB32Row)(*this, y, x, count, frameHeight, pixels);
}

void loadInterleaved(const float* rgba, int count, Block& block, int offset) {
    HWY_DYNAMIC_DISPATCH(LoadInterleaved)(rgba, count, block, offset);
}

void loadInterleaved3(const float* rgb, int count, Block& block, int offset) {
    HWY_DYNAMIC_DISPATCH(LoadInterleaved3)(rgb, count, block, offset);
}

void loadARGB32(const uint8_t* pixels, int count, Block& block, int offset) {
    HWY_DYNAMIC_DISPATCH(LoadARGB32)(pixels, count, block, offset);
}

// Kernels are made by the chosen target's maker, so their apply and blend code is that target's
// build.
KernelPtr makeColorControls(float b, float c, float s) {
    return HWY_DYNAMIC_DISPATCH(MakeColorControls)(b, c, s);
}
KernelPtr makeExposure(float ev) {
    return HWY_DYNAMIC_DISPATCH(MakeExposure)(ev);
}
KernelPtr makeVibrance(float amount) {
    return HWY_DYNAMIC_DISPATCH(MakeVibrance)(amount);
}
KernelPtr makeVignette(float intensity, float radius, const Extent& extent) {
    return HWY_DYNAMIC_DISPATCH(MakeVignette)(intensity, radius, extent);
}
KernelPtr makeHueAdjust(float angle) {
    return HWY_DYNAMIC_DISPATCH(MakeHueAdjust)(angle);
}
KernelPtr makeColorPolynomial(const Vector& r, const Vector& g, const Vector& b, const Vector& a) {
    return HWY_DYNAMIC_DISPATCH(MakeColorPolynomial)(r, g, b, a);
}
KernelPtr makeToneCurve(const std::array<Vector, 5>& points) {
    return HWY_DYNAMIC_DISPATCH(MakeToneCurve)(points);
}
KernelPtr makeColorMatrix(const Vector& r, const Vector& g, const Vector& b, const Vector& a,
                          const Vector& bias) {
    return HWY_DYNAMIC_DISPATCH(MakeColorMatrix)(r, g, b, a, bias);
}
KernelPtr makeHighlightShadow(float highlight, float shadow) {
    return HWY_DYNAMIC_DISPATCH(MakeHighlightShadow)(highlight, shadow);
}
KernelPtr makeAffineColor(const std::array<std::array<float, 4>, 3>& rows) {
    return HWY_DYNAMIC_DISPATCH(MakeAffineColor)(rows);
}
KernelPtr composeAffine(const Kernel& first, const Kernel& second) {
    return HWY_DYNAMIC_DISPATCH(MakeComposedAffine)(first, second);
}
KernelPtr makeBlend(BlendMode mode) {
    return HWY_DYNAMIC_DISPATCH(MakeBlend)(mode);
}
std::shared_ptr<const PixelSource> makeLinearGradient(const Vector& point0, const Vector& point1,
                                                      const Vector& color0, const Vector& color1) {
    return HWY_DYNAMIC_DISPATCH(MakeLinearGradient)(point0, point1, color0, color1);
}

// The row converters are exported the same way and called from the public fx namespace below.
HWY_EXPORT(LoadARGB32Row);
HWY_EXPORT(StoreARGB32Row);

} // namespace fx::detail

namespace fx {

void loadARGB32Row(const uint8_t* pixels, int count, float* rgba) {
    HWY_DYNAMIC_DISPATCH(detail::LoadARGB32Row)(pixels, count, rgba);
}

void storeARGB32Row(const float* rgba, int count, uint8_t* pixels) {
    HWY_DYNAMIC_DISPATCH(detail::StoreARGB32Row)(rgba, count, pixels);
}

} // namespace fx
#endif
