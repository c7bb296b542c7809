#include "platform/fx/Context.h"

#include "platform/fx/Blur.h"
#include "platform/fx/Node.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Parallel.h"

#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace fx {

using namespace detail;

struct Context::Buffers {
    std::vector<std::unique_ptr<FloatImage>> free;
    std::vector<std::unique_ptr<FloatImage>> used;

    FloatImage* take(int width, int height) {
        for (size_t i = 0; i < free.size(); ++i) {
            if (free[i]->width() == width && free[i]->height() == height) {
                used.push_back(std::move(free[i]));
                free.erase(free.begin() + long(i));
                return used.back().get();
            }
        }
        used.push_back(std::make_unique<FloatImage>(width, height));
        return used.back().get();
    }
    // Drops kept buffers of another size (the photo changed), so memory follows the current one.
    void keepOnly(int width, int height) {
        std::erase_if(free, [&](const auto& b) { return b->width() != width || b->height() != height; });
    }
    void giveBackAll() {
        for (auto& b : used)
            free.push_back(std::move(b));
        used.clear();
    }
};

namespace {

// What one fused pass computes for a block: load from a source, then run the steps.
struct Program {
    struct Step {
        const Kernel* kernel = nullptr;
        const Program* other = nullptr; // the second image of a blend
        bool otherIsBackground = false;
    };
    const PixelSource* base = nullptr;
    std::vector<Step> steps;

    // Bytes read per pixel: the base and every image read beside it.
    int readsPerPixel() const {
        int bytes = base->bytesPerPixel();
        for (const Step& s : steps)
            if (s.other) bytes += s.other->readsPerPixel();
        return bytes;
    }

    void produce(Block& k) const {
        base->load(k);
        k.premultiplied = true;
        bool unclean = false; // straight colour whose alpha a kernel changed, not yet re-checked
        for (const Step& s : steps) {
            const Kernel::Domain d = s.kernel->domain();
            if (s.kernel->isBlend()) {
                Block o;
                o.reset(k.x, k.y, k.count, k.frameHeight);
                s.other->produce(o);
                if (!k.premultiplied) premultiply(k);
                Block result;
                if (s.otherIsBackground)
                    s.kernel->blend(result, k, o);
                else
                    s.kernel->blend(result, o, k);
                std::memcpy(k.r, result.r, sizeof k.r);
                std::memcpy(k.g, result.g, sizeof k.g);
                std::memcpy(k.b, result.b, sizeof k.b);
                std::memcpy(k.a, result.a, sizeof k.a);
                continue;
            }
            if (d == Kernel::Domain::Straight) {
                if (k.premultiplied) {
                    unpremultiply(k);
                } else if (unclean) {
                    // What a premultiply and unpremultiply between the stages would leave.
                    for (int i = 0; i < kBlockPixels; ++i) {
                        const bool keep = k.a[i] > 0.0f;
                        k.r[i] = keep ? k.r[i] : 0.0f;
                        k.g[i] = keep ? k.g[i] : 0.0f;
                        k.b[i] = keep ? k.b[i] : 0.0f;
                    }
                }
                unclean = false;
            } else if (d == Kernel::Domain::Premultiplied && !k.premultiplied) {
                premultiply(k);
            }
            s.kernel->apply(k);
            if (d == Kernel::Domain::Straight && s.kernel->changesAlpha()) unclean = true;
        }
        if (!k.premultiplied) premultiply(k);
    }

    // Writes a row span as interleaved premultiplied RGBA.
    void produceRow(int y, int x, int count, float frameHeight, float* rgba) const {
        Block k;
        for (int done = 0; done < count; done += kBlockPixels) {
            const int n = std::min(kBlockPixels, count - done);
            k.reset(x + done, y, n, frameHeight);
            produce(k);
            float* out = rgba + 4 * size_t(done);
            for (int i = 0; i < n; ++i) {
                out[4 * i] = k.r[i];
                out[4 * i + 1] = k.g[i];
                out[4 * i + 2] = k.b[i];
                out[4 * i + 3] = k.a[i];
            }
        }
    }
};

class Plan {
public:
    Plan(Context::Fusion fusion, const Extent& frame, Context::Buffers& buffers)
        : m_fusion(fusion)
        , m_frame(frame)
        , m_buffers(buffers) {}

    const Program* compile(const Node* root) {
        countUses(root);
        return compileNode(root);
    }

    void runJobs() {
        for (auto& job : m_jobs)
            job();
    }
    int traffic() const { return m_traffic; }

    float frameHeight() const { return float(m_frame.y + m_frame.height); }

private:
    void countUses(const Node* n) {
        if (++m_uses[n] > 1) return;
        if (n->input) countUses(n->input.get());
        if (n->background) countUses(n->background.get());
    }

    Program& newProgram() { return m_programs.emplace_back(); }

    const Program* bufferProgram(FloatImage* buffer) {
        auto source = std::make_shared<FloatSource>(buffer, nullptr, m_frame.x, m_frame.y);
        Program& p = newProgram();
        p.base = source.get();
        m_sources.push_back(std::move(source));
        return &p;
    }

    const Program* materialise(const Program* program) {
        FloatImage* buffer = m_buffers.take(m_frame.width, m_frame.height);
        const Extent frame = m_frame;
        const float height = frameHeight();
        m_jobs.push_back([program, buffer, frame, height] {
            gfx::parallelFor(0, frame.height, 8, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    program->produceRow(frame.y + y, frame.x, frame.width, height, buffer->row(y));
            });
        });
        m_traffic += program->readsPerPixel() + 16;
        return bufferProgram(buffer);
    }

    // An image used twice is stored once, unless computing it again costs less than writing and
    // reading a buffer: a few per-pixel stages over one input (a vignette over a blur).
    static bool cheapToRepeat(const Program& p) {
        if (p.steps.size() > 4) return false;
        for (const Program::Step& s : p.steps)
            if (s.other) return false;
        return true;
    }

    const Program* compileNode(const Node* n) {
        if (auto found = m_done.find(n); found != m_done.end()) return found->second;
        const Program* result = nullptr;
        switch (n->kind) {
        case Node::Kind::Source: {
            Program& p = newProgram();
            p.base = n->source.get();
            result = &p;
            break;
        }
        case Node::Kind::Pixel: {
            const Program* in = compileNode(n->input.get());
            Program::Step step{n->kernel.get(), nullptr, false};
            const Program* primary = in;
            if (n->background) {
                const Program* bg = compileNode(n->background.get());
                // Stream the longer chain through the pass; the other side is read beside it.
                primary = bg->steps.size() >= in->steps.size() ? bg : in;
                step.other = primary == bg ? in : bg;
                step.otherIsBackground = primary == in;
            }
            Program& p = newProgram();
            p = *primary;
            p.steps.push_back(step);
            result = &p;
            if (m_fusion == Context::Fusion::Off || (m_uses[n] > 1 && !cheapToRepeat(*result)))
                result = materialise(result);
            break;
        }
        case Node::Kind::Blur: {
            const Program* in = compileNode(n->input.get());
            FloatImage* buffer = m_buffers.take(m_frame.width, m_frame.height);
            const Extent area = intersect(n->extent, m_frame);
            const Extent frame = m_frame;
            const float height = frameHeight();
            const float sigma = n->sigma;
            m_jobs.push_back([in, buffer, area, frame, height, sigma] {
                gaussianBlur(
                    sigma, area,
                    [&](int y, int x, int count, float* rgba) { in->produceRow(y, x, count, height, rgba); },
                    *buffer, frame.x, frame.y);
            });
            // The input streamed in and the rows written, then the columns down and back up.
            m_traffic += in->readsPerPixel() + 16 + 4 * 16;
            result = bufferProgram(buffer);
            break;
        }
        }
        m_done[n] = result;
        return result;
    }

    Context::Fusion m_fusion;
    Extent m_frame;
    Context::Buffers& m_buffers;
    std::unordered_map<const Node*, int> m_uses;
    std::unordered_map<const Node*, const Program*> m_done;
    std::deque<Program> m_programs;
    std::vector<std::shared_ptr<const PixelSource>> m_sources;
    std::vector<std::function<void()>> m_jobs;
    int m_traffic = 0;
};

core::Result<void> checkRequest(const Image& image, const Extent& rect) {
    if (image.isEmpty()) return core::platformError(1, "There is no image to render.");
    if (rect.infinite || rect.width <= 0 || rect.height <= 0)
        return core::platformError(2, "The area to render is empty or unbounded.");
    if (static_cast<long long>(rect.width) * rect.height > Context::kMaxPixels)
        return core::platformError(3, "The area to render is too large.");
    return {};
}

} // namespace

Context::Context(Fusion fusion)
    : m_fusion(fusion)
    , m_buffers(std::make_unique<Buffers>()) {}
Context::~Context() = default;

void Context::releaseBuffers() {
    m_buffers->free.clear();
    m_buffers->used.clear();
}

core::Result<void> Context::render(const Image& image, const Extent& rect, const ARGB32Pixels& destination) {
    if (auto ok = checkRequest(image, rect); !ok) return ok;
    if (!destination.data || destination.width != rect.width || destination.height != rect.height ||
        destination.stride < 4 * destination.width)
        return core::platformError(4, "The destination does not match the area to render.");
    m_buffers->keepOnly(rect.width, rect.height);
    Plan plan(m_fusion, rect, *m_buffers);
    const Program* program = plan.compile(image.node().get());
    plan.runJobs();
    const float height = plan.frameHeight();
    gfx::parallelFor(0, rect.height, 8, [&](int begin, int end) {
        thread_local std::vector<float> line;
        line.resize(4 * size_t(rect.width));
        for (int y = begin; y < end; ++y) {
            program->produceRow(rect.y + y, rect.x, rect.width, height, line.data());
            storeARGB32Row(line.data(), rect.width, destination.data + size_t(y) * destination.stride);
        }
    });
    m_lastTraffic = plan.traffic() + program->readsPerPixel() + 4;
    m_buffers->giveBackAll();
    return {};
}

core::Result<void> Context::render(const Image& image, const Extent& rect, gfx::Image& destination) {
    auto done = render(
        image, rect,
        {destination.data(), destination.pixelWidth(), destination.pixelHeight(), destination.stride()});
    if (done) destination.markDirty();
    return done;
}

core::Result<gfx::ImagePtr> Context::createImage(const Image& image, const Extent& rect) {
    if (auto ok = checkRequest(image, rect); !ok) return ok.error();
    auto bitmap = gfx::Image::create(rect.width, rect.height);
    if (!bitmap) return bitmap.error();
    if (auto done = render(image, rect, **bitmap); !done) return done.error();
    return std::move(bitmap.value());
}

core::Result<FloatImage> Context::renderFloat(const Image& image, const Extent& rect) {
    if (auto ok = checkRequest(image, rect); !ok) return ok.error();
    m_buffers->keepOnly(rect.width, rect.height);
    Plan plan(m_fusion, rect, *m_buffers);
    const Program* program = plan.compile(image.node().get());
    plan.runJobs();
    FloatImage out(rect.width, rect.height);
    const float height = plan.frameHeight();
    gfx::parallelFor(0, rect.height, 8, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            program->produceRow(rect.y + y, rect.x, rect.width, height, out.row(y));
    });
    m_lastTraffic = plan.traffic() + program->readsPerPixel() + 16;
    m_buffers->giveBackAll();
    return out;
}

} // namespace fx
