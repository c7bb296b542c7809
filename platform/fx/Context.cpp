#include "platform/fx/Context.h"

#include "platform/fx/Blur.h"
#include "platform/fx/Node.h"
#include "platform/fx/Program.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Parallel.h"

#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fx {

using namespace detail;

struct Context::Buffers {
    struct Entry {
        std::unique_ptr<FloatImage> image;
        bool taken = false;
    };
    std::vector<Entry> entries;

    FloatImage* take(int width, int height, int channels = 4) {
        for (Entry& e : entries) {
            if (!e.taken && e.image->width() == width && e.image->height() == height &&
                e.image->channels() == channels) {
                e.taken = true;
                return e.image.get();
            }
        }
        // Every pass writes its whole buffer.
        entries.push_back(
            {std::make_unique<FloatImage>(width, height, channels, FloatImage::Uncleared{}), true});
        return entries.back().image.get();
    }
    // After a render: buffers it did not use are freed (the photo or the area changed), so memory
    // follows what is rendered now; the others are kept for the next render.
    void finishRender() {
        std::erase_if(entries, [](const Entry& e) { return !e.taken; });
        for (Entry& e : entries)
            e.taken = false;
    }
};

namespace {

// Pixels nobody reads: transparent everywhere.
class NothingSource final : public PixelSource {
public:
    void load(Block& block) const override { block.clear(); }
};

Extent expand(const Extent& e, int by) {
    if (e.infinite || e.isEmpty()) return e;
    return Extent{e.x - by, e.y - by, e.width + 2 * by, e.height + 2 * by, false};
}

// Compiles an image's graph for one request. Every image is computed only over the part of the
// frame that is read of it: the request for the image rendered, widened by a blur's reach for the
// image the blur reads, so a tile of a frame gets the same pixels as the whole frame.
class Plan {
public:
    Plan(Context::Fusion fusion, const Extent& request, const Node* root, Context::Buffers& buffers)
        : m_fusion(fusion)
        , m_root(root)
        , m_buffers(buffers) {
        // A gradient's origin is the bottom-left corner of the chain's frame (the photo), whatever
        // part of it is rendered; a chain of unbounded images alone takes the request as its frame.
        const Extent& frame = root->frame.isEmpty() ? request : root->frame;
        m_frameBottom = float(frame.y + frame.height);
        countUses(root);
        std::vector<const Node*> order;
        postOrder(root, order);
        m_needed[root] = request;
        for (auto n = order.rbegin(); n != order.rend(); ++n)
            passOnNeeds(*n);
    }

    const Program* compile() { return compileNode(m_root); }

    void runJobs() {
        for (auto& job : m_jobs)
            job();
    }
    int traffic() const { return m_traffic; }

    float frameHeight() const { return m_frameBottom; }

private:
    void countUses(const Node* n) {
        if (++m_uses[n] > 1) return;
        if (n->input) countUses(n->input.get());
        if (n->background) countUses(n->background.get());
    }

    void postOrder(const Node* n, std::vector<const Node*>& order) {
        if (!m_visited.insert(n).second) return;
        if (n->input) postOrder(n->input.get(), order);
        if (n->background) postOrder(n->background.get(), order);
        order.push_back(n);
    }

    void need(const Node* n, const Extent& area) {
        if (area.isEmpty()) return;
        auto [it, added] = m_needed.try_emplace(n, area);
        if (!added) it->second = it->second.isEmpty() ? area : unite(it->second, area);
    }

    Extent needed(const Node* n) const {
        auto it = m_needed.find(n);
        return it == m_needed.end() ? Extent{} : it->second;
    }

    // The part of a blur's output that is needed and not transparent, and the part of its input
    // that reaches it.
    Extent blurOutput(const Node* n) const { return intersect(needed(n), n->extent); }
    Extent blurInput(const Node* n, int reach) const {
        const Extent out = blurOutput(n);
        return out.isEmpty() ? Extent{} : intersect(expand(out, reach), n->input->extent);
    }

    // Parents come before their inputs here, so a node's need is complete when it is passed on.
    void passOnNeeds(const Node* n) {
        const Extent area = needed(n);
        if (area.isEmpty()) return;
        switch (n->kind) {
        case Node::Kind::Source:
            break;
        case Node::Kind::Pixel:
            need(n->input.get(), area);
            if (n->background) need(n->background.get(), area);
            break;
        case Node::Kind::Blur:
            need(n->input.get(), blurInput(n, filterFor(n).reach));
            break;
        }
    }

    // Beyond twice the larger side of what it blurs, a blur leaves next to nothing anyway; the bound
    // keeps the filter's reach and scratch memory finite.
    const BlurFilter& filterFor(const Node* n) {
        auto it = m_filters.find(n);
        if (it == m_filters.end()) {
            const Extent& bounds = n->input->extent.infinite ? needed(n) : n->input->extent;
            const float limit = 2.0f * float(std::max(bounds.width, bounds.height)) + 10.0f;
            it = m_filters.emplace(n, std::make_unique<BlurFilter>(std::min(n->sigma, limit))).first;
        }
        return *it->second;
    }

    Program& newProgram() { return m_programs.emplace_back(); }

    // Node n's alpha where it is a product of a function of the column and one of the row, over
    // (at least) the part of n that is computed; null where it is not known to be. An opaque photo
    // has such an alpha (one inside its extent), per-pixel stages that keep alpha keep it, and a
    // blur of it has one too: each factor blurred along its own axis.
    std::shared_ptr<const SeparableAlpha> separableAlpha(const Node* n) {
        if (auto found = m_alphas.find(n); found != m_alphas.end()) return found->second;
        std::shared_ptr<const SeparableAlpha> alpha;
        switch (n->kind) {
        case Node::Kind::Source:
            if (!n->extent.infinite && !n->extent.isEmpty() && n->source->isOpaque()) {
                auto made = std::make_shared<SeparableAlpha>();
                made->x0 = n->extent.x;
                made->y0 = n->extent.y;
                made->ax.assign(size_t(n->extent.width), 1.0f);
                made->ay.assign(size_t(n->extent.height), 1.0f);
                alpha = std::move(made);
            }
            break;
        case Node::Kind::Pixel:
            if (!n->background && n->kernel->keepsAlpha()) alpha = separableAlpha(n->input.get());
            break;
        case Node::Kind::Blur: {
            const Extent output = blurOutput(n);
            const std::shared_ptr<const SeparableAlpha> in =
                output.isEmpty() ? nullptr : separableAlpha(n->input.get());
            if (!in) break;
            const BlurFilter& filter = filterFor(n);
            const Extent input = blurInput(n, filter.reach);
            // The factor over the input the blur reads (nothing beyond it), blurred, over the output.
            auto blurred = [&](const std::vector<float>& factor, int origin, int from, int length,
                               int outFrom, int outLength) {
                std::vector<float> line(static_cast<size_t>(length));
                for (int i = 0; i < length; ++i) {
                    const int at = from + i - origin;
                    line[size_t(i)] = at >= 0 && at < int(factor.size()) ? factor[size_t(at)] : 0.0f;
                }
                blurLine(filter, line);
                return std::vector<float>(line.begin() + (outFrom - from),
                                          line.begin() + (outFrom - from) + outLength);
            };
            auto made = std::make_shared<SeparableAlpha>();
            made->x0 = output.x;
            made->y0 = output.y;
            made->ax = blurred(in->ax, in->x0, input.x, input.width, output.x, output.width);
            made->ay = blurred(in->ay, in->y0, input.y, input.height, output.y, output.height);
            alpha = std::move(made);
            break;
        }
        }
        m_alphas[n] = alpha;
        return alpha;
    }

    const Program* nothing() {
        auto source = std::make_shared<NothingSource>();
        Program& p = newProgram();
        p.base = source.get();
        m_sources.push_back(std::move(source));
        return &p;
    }

    const Program* bufferProgram(FloatImage* buffer, const Extent& area,
                                 std::shared_ptr<const SeparableAlpha> alpha = nullptr) {
        auto source = std::make_shared<FloatSource>(buffer, nullptr, area.x, area.y, std::move(alpha));
        Program& p = newProgram();
        p.base = source.get();
        m_sources.push_back(std::move(source));
        return &p;
    }

    // Computes the program over the part of the frame read of node n into a buffer.
    const Program* materialise(const Node* n, const Program* program) {
        const Extent area = needed(n);
        if (area.isEmpty()) return nothing();
        FloatImage* buffer = m_buffers.take(area.width, area.height);
        const float height = m_frameBottom;
        m_jobs.push_back([program, buffer, area, height] {
            gfx::parallelFor(
                0, area.height, 8,
                [&](int begin, int end) {
                    for (int y = begin; y < end; ++y)
                        program->produceRow(area.y + y, area.x, area.width, height, buffer->row(y));
                },
                gfx::kFineChunks);
        });
        m_traffic += program->readsPerPixel() + 16;
        return bufferProgram(buffer, area);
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
            Program::Step step(n->kernel.get());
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
            // Two affine colour stages in a row are one matrix.
            KernelPtr composed;
            if (!n->background && !p.steps.empty() && !p.steps.back().other)
                composed = composeAffine(*p.steps.back().kernel, *n->kernel);
            if (composed) {
                p.steps.back() = Program::Step(composed.get());
                m_kernels.push_back(std::move(composed));
            } else {
                p.steps.push_back(step);
            }
            result = &p;
            if (m_fusion == Context::Fusion::Off || (m_uses[n] > 1 && !cheapToRepeat(*result)))
                result = materialise(n, result);
            break;
        }
        case Node::Kind::Blur: {
            const Program* in = compileNode(n->input.get());
            const BlurFilter& filter = filterFor(n);
            const Extent output = blurOutput(n), input = blurInput(n, filter.reach);
            if (output.isEmpty()) {
                result = nothing();
                break;
            }
            // A recursive blur of a picture whose alpha is a product of a column and a row factor
            // carries the colour alone; the output's alpha is worked out along each axis.
            std::shared_ptr<const SeparableAlpha> alpha = filter.recursive ? separableAlpha(n) : nullptr;
            const int channels = alpha ? 3 : 4;
            FloatImage* buffer = m_buffers.take(output.width, output.height, channels);
            const float height = m_frameBottom;
            m_jobs.push_back([in, buffer, input, output, height, &filter] {
                gaussianBlur(
                    filter, input, output,
                    [&](int y, int x, int count, float* data, int pixelStride, int channelStride,
                        int channels) {
                        in->produceRow(y, x, count, height, data, pixelStride, channels, channelStride);
                    },
                    *buffer);
            });
            // The input streamed in and the rows written, then the columns down and back up.
            m_traffic += in->readsPerPixel() + 5 * 4 * channels;
            result = bufferProgram(buffer, output, std::move(alpha));
            break;
        }
        }
        m_done[n] = result;
        return result;
    }

    Context::Fusion m_fusion;
    const Node* m_root;
    Context::Buffers& m_buffers;
    float m_frameBottom = 0;
    std::unordered_map<const Node*, int> m_uses;
    std::unordered_set<const Node*> m_visited;
    std::unordered_map<const Node*, Extent> m_needed;
    std::unordered_map<const Node*, std::unique_ptr<BlurFilter>> m_filters;
    std::unordered_map<const Node*, std::shared_ptr<const SeparableAlpha>> m_alphas;
    std::unordered_map<const Node*, const Program*> m_done;
    std::deque<Program> m_programs;
    std::vector<std::shared_ptr<const PixelSource>> m_sources;
    std::vector<KernelPtr> m_kernels; // made by the plan (stages merged into one)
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
    m_buffers->entries.clear();
}

core::Result<void> Context::render(const Image& image, const Extent& rect, const ARGB32Pixels& destination) {
    if (auto ok = checkRequest(image, rect); !ok) return ok;
    if (!destination.data || destination.width != rect.width || destination.height != rect.height ||
        destination.stride < 4 * destination.width)
        return core::platformError(4, "The destination does not match the area to render.");
    Plan plan(m_fusion, rect, image.node().get(), *m_buffers);
    const Program* program = plan.compile();
    plan.runJobs();
    const float height = plan.frameHeight();
    gfx::parallelFor(
        0, rect.height, 8,
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                program->produceARGB32Row(rect.y + y, rect.x, rect.width, height,
                                          destination.data + size_t(y) * destination.stride);
        },
        gfx::kFineChunks);
    m_lastTraffic = plan.traffic() + program->readsPerPixel() + 4;
    m_buffers->finishRender();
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
    auto bitmap = gfx::Image::createUncleared(rect.width, rect.height);
    if (!bitmap) return bitmap.error();
    if (auto done = render(image, rect, **bitmap); !done) return done.error();
    return std::move(bitmap.value());
}

core::Result<FloatImage> Context::renderFloat(const Image& image, const Extent& rect) {
    if (auto ok = checkRequest(image, rect); !ok) return ok.error();
    Plan plan(m_fusion, rect, image.node().get(), *m_buffers);
    const Program* program = plan.compile();
    plan.runJobs();
    FloatImage out(rect.width, rect.height, FloatImage::Uncleared{});
    const float height = plan.frameHeight();
    gfx::parallelFor(
        0, rect.height, 8,
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                program->produceRow(rect.y + y, rect.x, rect.width, height, out.row(y));
        },
        gfx::kFineChunks);
    m_lastTraffic = plan.traffic() + program->readsPerPixel() + 16;
    m_buffers->finishRender();
    return out;
}

} // namespace fx
