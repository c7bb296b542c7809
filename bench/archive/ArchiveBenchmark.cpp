// Archiving and unarchiving a project-sized object graph: a root with an overlay holding about
// 1 MB of picture data, a filter with vectors and colours, and eight text items whose design data
// carry floats, points, colours, a small erase mask and an array of 256 reals; 20 objects in all.
// The reference is the same content written and read as a plain binary property list (libplist
// alone, without the keyed-archive layer), so the ratio is the cost of that layer.

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Memory.h"
#include "platform/core/PropertyList.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

using namespace core;

namespace {

// The heaviest record of the graph, eight of which are built. encode and decode use the same keys,
// and a key spelt differently on one side leaves that field at what the decoder gives for a
// missing key. plain() turns the same fields into plain Values for the reference property list.
struct DesignData : Archivable {
    std::string text;
    double scale = 0, rotation = 0, opacity = 0;
    ArchivePoint position;
    std::vector<ArchiveColor> colors;
    std::vector<ArchivePoint> gradientPoints;
    Data eraseMask;
    Value curve; // array of reals

    std::string archiveClassName() const override { return "DesignData"; }
    // The doubles go through encodeFloat as floats. Colours, points and the mask go through the
    // archiver's typed encoders, so their wrapping is part of the measured cost.
    void encode(KeyedArchiver& a) const override {
        a.encodeString(text, "text");
        a.encodeFloat(float(scale), "scale");
        a.encodeFloat(float(rotation), "rotation");
        a.encodeFloat(float(opacity), "opacity");
        a.encodePoint(position, "position");
        a.encodeColors(colors, "colors");
        a.encodePoints(gradientPoints, "gradientPoints");
        a.encodeData(eraseMask, "eraseMask");
        a.encodeValue(curve, "curve");
    }
    // Each field is looked up by the key encode wrote it under, so the decoded object matches the
    // encoded one field for field, at the precision encode stored.
    void decode(KeyedUnarchiver& u) override {
        text = u.decodeString("text");
        scale = u.decodeFloat("scale");
        rotation = u.decodeFloat("rotation");
        opacity = u.decodeFloat("opacity");
        position = u.decodePoint("position");
        colors = u.decodeColors("colors");
        gradientPoints = u.decodePoints("gradientPoints");
        eraseMask = u.decodeData("eraseMask");
        curve = u.decodeValue("curve");
    }
    // Colours become arrays of four reals and points arrays of two, so the reference carries the
    // same numbers without the archiver's typed wrappers. For example, {0, 0, 1, 0.5} is written
    // as [0, 0, 1, 0.5].
    Value plain() const {
        Value::Array colorValues, pointValues;
        for (auto& c : colors)
            colorValues.emplace_back(Value::Array{c.red, c.green, c.blue, c.alpha});
        for (auto& p : gradientPoints)
            pointValues.emplace_back(Value::Array{p.x, p.y});
        return Value::Dictionary{{"text", text},
                                 {"scale", scale},
                                 {"rotation", rotation},
                                 {"opacity", opacity},
                                 {"position", Value::Array{position.x, position.y}},
                                 {"colors", colorValues},
                                 {"gradientPoints", pointValues},
                                 {"eraseMask", eraseMask},
                                 {"curve", curve}};
    }
};

// The design data is a separate archived object, so each item adds two objects to the graph rather
// than one.
struct TextItem : Archivable {
    std::string slabText;
    std::shared_ptr<DesignData> designData;
    std::string archiveClassName() const override { return "TextItem"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeString(slabText, "slabText");
        a.encodeObject(designData, "designData");
    }
    void decode(KeyedUnarchiver& u) override {
        slabText = u.decodeString("slabText");
        // The object stored under "designData" is read back as a DesignData through the class
        // registered under that name.
        designData = u.decodeObjectOfClass<DesignData>("designData");
    }
};

// Holds the megabyte picture, which makes up most of the archive's bytes.
struct Overlay : Archivable {
    Data image;
    double intensity = 0;
    std::string archiveClassName() const override { return "Overlay"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeData(image, "image");
        a.encodeFloat(float(intensity), "intensity");
    }
    void decode(KeyedUnarchiver& u) override {
        image = u.decodeData("image");
        intensity = u.decodeFloat("intensity");
    }
};

// Four vectors and two colours, written only through the archiver's vector and colour encoders.
struct Filter : Archivable {
    ArchiveVector4 red, green, blue, alpha;
    ArchiveColor color1, color2;
    std::string archiveClassName() const override { return "Filter"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeVector4(red, "red");
        a.encodeVector4(green, "green");
        a.encodeVector4(blue, "blue");
        a.encodeVector4(alpha, "alpha");
        a.encodeColor(color1, "color1");
        a.encodeColor(color2, "color2");
    }
    void decode(KeyedUnarchiver& u) override {
        // The decoders return an optional. A missing or unreadable entry leaves the
        // default-constructed value rather than failing the decode.
        red = u.decodeVector4("red").value_or(ArchiveVector4());
        green = u.decodeVector4("green").value_or(ArchiveVector4());
        blue = u.decodeVector4("blue").value_or(ArchiveVector4());
        alpha = u.decodeVector4("alpha").value_or(ArchiveVector4());
        color1 = u.decodeColor("color1").value_or(ArchiveColor());
        color2 = u.decodeColor("color2").value_or(ArchiveColor());
    }
};

// The root of the graph. Its overlay, filter and items are encoded as objects, so the archive
// writes them as references from the root.
struct Project : Archivable {
    std::string projectID;
    ArchiveSize dimensions;
    double zoom = 0;
    std::shared_ptr<Overlay> overlay;
    std::shared_ptr<Filter> filter;
    std::vector<std::shared_ptr<TextItem>> items;
    std::string archiveClassName() const override { return "Project"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeString(projectID, "projectID");
        a.encodeSize(dimensions, "dimensions");
        a.encodeFloat(float(zoom), "zoom");
        a.encodeObject(overlay, "overlay");
        a.encodeObject(filter, "filter");
        a.encodeArray(items, "items");
    }
    // decodeObjectOfClass and decodeArrayOfClass need the classes registered by registerClasses.
    // Without that registration, these reads cannot build the overlay, filter and items.
    void decode(KeyedUnarchiver& u) override {
        projectID = u.decodeString("projectID");
        dimensions = u.decodeSize("dimensions");
        zoom = u.decodeFloat("zoom");
        overlay = u.decodeObjectOfClass<Overlay>("overlay");
        filter = u.decodeObjectOfClass<Filter>("filter");
        items = u.decodeArrayOfClass<TextItem>("items");
    }
    Value plain() const {
        Value::Array itemValues;
        // Dereferences each item's design data and, below, the overlay. Both are set for every
        // object makeProject builds, and the shown code calls plain() only on such projects.
        for (auto& item : items)
            itemValues.emplace_back(
                Value::Dictionary{{"slabText", item->slabText}, {"designData", item->designData->plain()}});
        return Value::Dictionary{
            {"projectID", projectID},
            {"dimensions", Value::Array{dimensions.width, dimensions.height}},
            {"zoom", zoom},
            {"overlay", Value::Dictionary{{"image", overlay->image}, {"intensity", overlay->intensity}}},
            {"items", itemValues}};
    }
};

// Each name matches the class's archiveClassName, which is how the unarchiver finds the class to
// build for a stored object. Both keyed benchmarks call this before they archive anything.
void registerClasses() {
    ArchiveRegistry::registerClass<Project>("Project");
    ArchiveRegistry::registerClass<TextItem>("TextItem");
    ArchiveRegistry::registerClass<DesignData>("DesignData");
    ArchiveRegistry::registerClass<Overlay>("Overlay");
    ArchiveRegistry::registerClass<Filter>("Filter");
}

// The content is fixed, so every run and both sides of each comparison work on the same graph.
std::shared_ptr<Project> makeProject() {
    auto project = std::make_shared<Project>();
    project->projectID = "20261214060000-6F1C2B8E-0D3A-4B7E-9C55-1A2B3C4D5E6F";
    project->dimensions = {1080, 1350};
    project->zoom = 1.25;
    project->overlay = std::make_shared<Overlay>();
    // 1 << 20 is 1,048,576 bytes of picture data.
    project->overlay->image.resize(1 << 20);
    for (std::size_t i = 0; i < project->overlay->image.size(); ++i)
        project->overlay->image[i] = std::uint8_t(i * 2654435761u >> 13);
    project->overlay->intensity = 0.8;
    project->filter = std::make_shared<Filter>();
    project->filter->red = {0, 1, 0, 0};
    project->filter->color1 = {1, 0.5, 0.2, 1};
    // Values depend on i. For item 3, scale is 4.1, rotation 0.9 and position (103.5, 600.75).
    for (int i = 0; i < 8; ++i) {
        auto item = std::make_shared<TextItem>();
        item->slabText = "Line " + std::to_string(i) + " of a quote";
        auto design = std::make_shared<DesignData>();
        design->text = item->slabText;
        design->scale = 1.1 + i;
        design->rotation = 0.3 * i;
        design->opacity = 0.9;
        design->position = {100.5 + i, 200.25 * i};
        design->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5}};
        design->gradientPoints = {{0, 0}, {1, 1}};
        // 16 * 1024 bytes, each equal to the item's index. The eight masks add 128 KiB in all.
        design->eraseMask.assign(16 * 1024, std::uint8_t(i));
        Value::Array curve;
        // 256 reals from 0 to 1 in steps of 1/255, e.g. k = 51 gives 0.2.
        for (int k = 0; k < 256; ++k)
            curve.emplace_back(k / 255.0);
        design->curve = Value(std::move(curve));
        item->designData = design;
        project->items.push_back(item);
    }
    return project;
}

// Times archiving the whole graph, one archive per iteration. The size of the last archive is
// reported as the "bytes" counter, beside the plain write's.
void BM_KeyedArchive(benchmark::State& state) {
    registerClasses();
    auto project = makeProject();
    std::size_t size = 0;
    for (auto _ : state) {
        auto data = KeyedArchiver::archivedData(project);
        // data is dereferenced without a check, so a failed archive is not caught here.
        size = data->size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["bytes"] = double(size);
}

// The archive is built once, outside the timed loop, so only unarchiving is measured.
void BM_KeyedUnarchive(benchmark::State& state) {
    registerClasses();
    auto data = KeyedArchiver::archivedData(makeProject()).value();
    for (auto _ : state) {
        auto project = KeyedUnarchiver::unarchiveObjectOfClass<Project>(data);
        // A failed read, or one that lost items (eight are written), marks the benchmark as failed
        // instead of timing a broken result.
        if (!project || (*project)->items.size() != 8) state.SkipWithError("unarchive failed");
        benchmark::DoNotOptimize(project);
    }
}

// The plain Value is built once, so each iteration times only the binary property-list write.
void BM_Reference_PlainPlistWrite(benchmark::State& state) {
    Value plain = makeProject()->plain();
    std::size_t size = 0;
    for (auto _ : state) {
        auto data = PropertyList::data(plain, PropertyList::Format::Binary);
        size = data->size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["bytes"] = double(size);
}

// Only the parse is timed; the value read is not checked.
void BM_Reference_PlainPlistRead(benchmark::State& state) {
    auto data = PropertyList::data(makeProject()->plain(), PropertyList::Format::Binary).value();
    for (auto _ : state) {
        auto value = PropertyList::read(data);
        benchmark::DoNotOptimize(value);
    }
}

} // namespace

// Keyed and reference runs alternate. The table below looks each time up by benchmark name, so
// these names must match the ones it asks for.
BENCHMARK(BM_KeyedArchive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_PlainPlistWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyedUnarchive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_PlainPlistRead)->Unit(benchmark::kMicrosecond);
// Megabyte buffers are otherwise mapped and unmapped by malloc on every round, and the page faults
// of touching fresh memory (costly in virtual machines) swamp both figures depending on which
// allocation happens to be freed last; the heap is kept so both sides measure their own work.
int main(int argc, char** argv) {
    core::keepLargeBlocksForReuse();
    benchmark::Initialize(&argc, argv);
    // An argument the benchmark library does not know ends the run with status 1 before anything
    // is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Collects each benchmark's time as it runs; the table reads the times back by name once all
    // have run.
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each row sets a keyed time against its plain property-list reference under the table name
    // "bench_archive".
    bench::PairTable table("bench_archive");
    table.add("keyed archive of a project, write", reporter.ms("BM_KeyedArchive"), 1, "plain binary plist",
              reporter.ms("BM_Reference_PlainPlistWrite"), 1,
              "the ratio is the cost of the keyed-archive layer");
    // The read row pairs unarchiving with the plain parse, with no note.
    table.add("keyed archive of a project, read", reporter.ms("BM_KeyedUnarchive"), 1, "plain binary plist",
              reporter.ms("BM_Reference_PlainPlistRead"), 1);
    table.print();
    return 0;
}
