#include "editor/SCBProjectSaving.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace project_saving;

namespace {

TEST(ProjectSaving, ThumbnailSizes) {
    struct Case {
        gfx::Size image, expected;
    };
    const Case cases[] = {
        {{1200, 800}, {300, 200}},  {{800, 1200}, {200, 300}},
        {{1000, 1000}, {300, 300}}, {{1000, 333}, {300, 99}}, // 99.9 rounds down
        {{700, 300}, {300, 128}},                             // 128.57...
        {{3, 7}, {128, 300}},                                 // 300 x 3 / 7 = 128.57...
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbnailSize(c.image), c.expected) << c.image.width << " x " << c.image.height;

    auto cover = defaultThumbnail(gfx::Image::create(3000, 2000).value());
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->size(), (gfx::Size{450, 300}));
    EXPECT_EQ(defaultThumbnail(nullptr), nullptr);
}

// A runner whose saves the test ends by hand.
struct Saves {
    std::vector<bool> started; // the thumbnail flag of each save run
    std::vector<SaveQueue::Completion> running;
    std::vector<std::string> log;

    SaveQueue queue{[this](bool thumbnail, SaveQueue::Completion done) {
        started.push_back(thumbnail);
        running.push_back(std::move(done));
    }};
    void end(std::optional<core::Error> error = std::nullopt) {
        auto done = std::move(running.front());
        running.erase(running.begin());
        done(error);
    }
    SaveQueue::Completion record(std::string name) {
        return [this, name](std::optional<core::Error> error) {
            log.push_back(name + (error ? " failed" : " saved"));
        };
    }
};

TEST(ProjectSaving, RequestsDuringASaveJoinOneFollowUp) {
    Saves saves;
    auto& app = ui::Application::shared();
    // Saves of editors of earlier tests may still be on their way.
    const int held = app.backgroundTaskCount();
    saves.queue.save(false, saves.record("autosave"));
    EXPECT_TRUE(saves.queue.isSaving());
    EXPECT_EQ(app.backgroundTaskCount(), held + 1);
    // Three requests while it runs, one of them with a thumbnail: nothing answered yet.
    saves.queue.save(false, saves.record("autosave 2"));
    saves.queue.save(true, saves.record("back"));
    saves.queue.save(false, {});
    EXPECT_TRUE(saves.log.empty());
    EXPECT_EQ(saves.started, (std::vector<bool>{false}));
    EXPECT_TRUE(saves.queue.hasPendingSave());

    saves.end();
    // The first answers; the follow-up with a thumbnail runs for the other two.
    EXPECT_EQ(saves.log, (std::vector<std::string>{"autosave saved"}));
    EXPECT_EQ(saves.started, (std::vector<bool>{false, true}));
    EXPECT_EQ(app.backgroundTaskCount(), held + 1);
    saves.end(core::Error{"test", 1, "disk full"});
    EXPECT_EQ(saves.log, (std::vector<std::string>{"autosave saved", "autosave 2 failed", "back failed"}));
    EXPECT_FALSE(saves.queue.isSaving());
    EXPECT_FALSE(saves.queue.hasPendingSave());
    EXPECT_EQ(app.backgroundTaskCount(), held);
}

// A completion that asks for another save (a retry, or a share after the save) gets a save of its
// own after the one that answered it; a save that ends at once leaves nothing held.
TEST(ProjectSaving, ACompletionMayAskForTheNextSave) {
    Saves saves;
    const int held = ui::Application::shared().backgroundTaskCount();
    saves.queue.save(true,
                     [&](std::optional<core::Error>) { saves.queue.save(false, saves.record("again")); });
    saves.end();
    EXPECT_EQ(saves.started, (std::vector<bool>{true, false}));
    saves.end();
    EXPECT_EQ(saves.log, (std::vector<std::string>{"again saved"}));
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), held);

    SaveQueue atOnce([](bool, SaveQueue::Completion done) { done(std::nullopt); });
    int answered = 0;
    atOnce.save(false, [&](std::optional<core::Error>) { ++answered; });
    atOnce.save(true, [&](std::optional<core::Error>) { ++answered; });
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), held);
}

} // namespace
