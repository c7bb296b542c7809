// Projects made from the program's own archive and edited the way a hostile hand would: what the
// editor cannot build within bounds, or would cost more to open than a design may, is left out of
// PROJECTS with the reason, and Edit (on a project the list showed before its archive changed)
// refuses it with the reason and opens nothing; the designs at the limits open whole, and the list
// stays usable throughout.

#include "content/SCBContentArchiving.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "tests/home/FakePhotoLibrary.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using Home = SCBBackgroundSelectViewController;

// A line's data as a hand-edited archive holds it: the keys of a line of a laid-out text.
struct HostileLine : core::Archivable {
    std::string text = "HELLO";
    double fontSize = 40;
    double lineWidth = 120;
    std::string archiveClassName() const override { return "SCBSlabLineData"; }
    void encode(core::KeyedArchiver& archiver) const override {
        archiver.encodeInt32(10, "index");
        archiver.encodeString(text, "text");
        archiver.encodeDouble(fontSize, "fontSize");
        archiver.encodeDouble(lineWidth, "lineWidth");
        archiver.encodeDouble(40, "lineHeight");
    }
    void decode(core::KeyedUnarchiver&) override {}
};

// A laid-out text as a hand-edited archive holds it: any lines, line data, text and box width.
struct HostileSlabText : core::Archivable {
    std::string text = "HELLO";
    std::vector<std::string> lines{"HELLO"};
    std::vector<std::shared_ptr<HostileLine>> linesData{std::make_shared<HostileLine>()};
    float boxWidth = 262.5f;
    std::string archiveClassName() const override { return "SCBSlabText"; }
    void encode(core::KeyedArchiver& archiver) const override {
        core::Value::Array array;
        for (const auto& line : lines)
            array.emplace_back(line);
        archiver.encodeValue(core::Value(std::move(array)), "lines");
        archiver.encodeArray(linesData, "linesData");
        archiver.encodeString(text, "text");
        archiver.encodeFloat(boxWidth, "boxWidth");
    }
    void decode(core::KeyedUnarchiver&) override {}
};

// The design of project-full.archive, every object of it read anew.
SCBProjectPtr savedDesign() {
    auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(
        testing_support::archiveFixture("project-full.archive"));
    EXPECT_TRUE(project.ok());
    return project.ok() ? *project : nullptr;
}

// A laid-out text the engine itself makes, in the first style with manual line breaks.
std::shared_ptr<SCBSlabText> drawnText(const std::string& text, double boxWidth = 262.5) {
    const auto style = SCBTextStylesManager::sharedManager().getTextStyles().front();
    return std::make_shared<SCBSlabText>(style, text, boxWidth, std::vector<gfx::Color>{gfx::Color::black()},
                                         true);
}

// `count` text items, each its own object, all holding one short text of a line and the first item's
// design.
void itemsSharingTheFirst(SCBProject& project, size_t count) {
    const auto first = project.slabTextItems.front();
    first->slabText = drawnText("HELLO");
    project.slabTextItems.clear();
    for (size_t i = 0; i < count; ++i)
        project.slabTextItems.push_back(
            std::make_shared<SCBSlabTextItem>(first->slabText, first->designData));
}

// The first text item laid out by hand with one line, edited.
void withLine(SCBProject& project, const std::function<void(HostileLine&)>& edit) {
    auto text = std::make_shared<HostileSlabText>();
    edit(*text->linesData.front());
    project.slabTextItems.front()->slabText = text;
}

// `count` texts of the engine's, each holding one erase mask of `pixels`.
void textsWithMasks(SCBProject& project, size_t count, gfx::Size pixels) {
    const auto design = project.slabTextItems.front()->designData;
    design->eraseMaskImage = design->highResolutionEraseMaskImage =
        imageFromColor(gfx::Color{1, 0, 0, 1}, pixels);
    project.slabTextItems.clear();
    for (size_t i = 0; i < count; ++i)
        project.slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(drawnText("TALL"), design));
}

std::string lineOf(size_t characters) {
    return std::string(characters, 'W');
}

std::string linesOf(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i ? "\nA" : "A";
    return text;
}

// Two texts 2,040 points wide of seven one-letter lines, each some 5,600 points tall, without masks.
void twoTallTexts(SCBProject& project) {
    auto design =
        std::make_shared<SCBSlabTextElementViewDesignData>(*project.slabTextItems.front()->designData);
    design->eraseMaskImage = design->highResolutionEraseMaskImage = nullptr;
    project.slabTextItems.clear();
    for (int i = 0; i < 2; ++i)
        project.slabTextItems.push_back(
            std::make_shared<SCBSlabTextItem>(drawnText("A\nB\nC\nD\nE\nF\nG", 2040), design));
}

struct Case {
    const char* what;
    std::function<void(SCBProject&)> edit;
    // What Edit gives: the number of text elements of the editor it opens, or the part of the
    // reason it is refused for (empty when the project opens), which the list gives too.
    size_t elements;
    const char* refused;
};

// Archives whose lists or strings are longer than any a design holds, or that hold more than a
// design may take to open, are refused before their contents are decoded.
constexpr const char* kPastTheLoadsLimits = "holds more than a design may take to open (400 MB)";

const Case kCases[] = {
    {"the design as saved", [](SCBProject&) {}, 2, ""},
    // Many references to one object in a small file cost what as many objects would.
    {"200,000 references to one text item",
     [](SCBProject& p) { p.slabTextItems.assign(200'000, p.slabTextItems.front()); }, 0,
     "it holds a list of 200000 members, and one there holds at most 4096"},
    {"4,000 text items sharing one text", [](SCBProject& p) { itemsSharingTheFirst(p, 4'000); }, 0,
     "it holds 4000 texts, and a design holds at most 100"},
    {"200,000 references to one line",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->lines.assign(200'000, "HELLO");
         text->linesData.assign(200'000, text->linesData.front());
         p.slabTextItems.front()->slabText = text;
     },
     0, "it holds a list of 200000 members"},
    // The editor's own limits, at and past them.
    {"100 text items", [](SCBProject& p) { itemsSharingTheFirst(p, 100); }, 100, ""},
    {"101 text items", [](SCBProject& p) { itemsSharingTheFirst(p, 101); }, 0,
     "it holds 101 texts, and a design holds at most 100"},
    {"350 lines", [](SCBProject& p) { p.slabTextItems.front()->slabText = drawnText(linesOf(350)); }, 2, ""},
    {"351 lines",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->lines.assign(351, "A");
         text->linesData.clear();
         for (int i = 0; i < 351; ++i)
             text->linesData.push_back(std::make_shared<HostileLine>());
         p.slabTextItems.front()->slabText = text;
     },
     0, "one of its texts has 351 lines"},
    {"200,000 line references to one text",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->lines.assign(200'000, "HELLO");
         p.slabTextItems.front()->slabText = text;
     },
     0, "it holds a list of 200000 members"},
    {"350 characters with 20 line breaks",
     [](SCBProject& p) {
         std::string text = lineOf(350);
         for (int i = 0; i < 20; ++i)
             text.insert(size_t(i) * 17 + 1, "\n");
         p.slabTextItems.front()->designData->text = text;
     },
     2, ""},
    {"a text of 1,000,000 characters",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->text = text->lines.front() = text->linesData.front()->text = lineOf(1'000'000);
         p.slabTextItems.front()->slabText = text;
     },
     0, "it holds a string of 1000000 bytes, and one there holds at most 65536"},
    {"a text of 16,000 characters",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->text = lineOf(16'000);
         p.slabTextItems.front()->slabText = text;
     },
     0, "one of its texts has 16000 characters, and a text has at most 350"},
    {"a line of 1,051 characters",
     [](SCBProject& p) {
         auto text = std::make_shared<HostileSlabText>();
         text->lines.front() = text->linesData.front()->text = lineOf(1'051);
         p.slabTextItems.front()->slabText = text;
     },
     0, "the lines of one of its texts hold 1051 characters"},
    {"a text 2,048 points wide at 1.5 times",
     [](SCBProject& p) {
         p.slabTextItems.front()->slabText = drawnText("WIDE", 2048);
         p.slabTextItems.front()->designData->scale = 1.5;
     },
     2, ""},
    {"a text 2,049 points wide",
     [](SCBProject& p) { p.slabTextItems.front()->slabText = drawnText("WIDE", 2049); }, 0,
     "one of its texts is 2049 points wide"},
    // What opening a design costs counts the masks the editor gives its texts, over each text's
    // whole height, whether the archive holds them or not, and those it holds.
    {"five texts 2,048 points wide",
     [](SCBProject& p) {
         const auto design = p.slabTextItems.front()->designData;
         p.slabTextItems.clear();
         for (int i = 0; i < 5; ++i)
             p.slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(drawnText("WIDE", 2048), design));
     },
     0, "MB to open, and a design takes at most 400 MB"},
    {"two texts 2,040 points wide of seven one-letter lines, without masks", twoTallTexts, 0,
     "MB to open, and a design takes at most 400 MB"},
    {"15 texts with masks of 1,052 x 8,568 pixels",
     [](SCBProject& p) {
         textsWithMasks(p, 15, {1052, 8568});
     },
     0, kPastTheLoadsLimits},
    // Sizes a line or a text cannot be drawn at.
    {"a line at a font size of 1e300",
     [](SCBProject& p) { withLine(p, [](HostileLine& l) { l.fontSize = 1e300; }); }, 0,
     "\"fontSize\" holds a font size of 1e+300, which no line is set in"},
    {"a line at a font size of -5",
     [](SCBProject& p) { withLine(p, [](HostileLine& l) { l.fontSize = -5; }); }, 0,
     "a line of one of its texts has a font size of -5"},
    {"a line at a font size of 1000",
     [](SCBProject& p) { withLine(p, [](HostileLine& l) { l.fontSize = 1000; }); }, 2, ""},
    {"a line -1e308 points wide",
     [](SCBProject& p) { withLine(p, [](HostileLine& l) { l.lineWidth = -1e308; }); }, 0,
     "a line of one of its texts is -1e+308 points wide, and a line is from 0 to 2048 points wide"},
    {"a text placed at {1e308, -1e308}",
     [](SCBProject& p) {
         p.slabTextItems.front()->designData->position = {1e308, -1e308};
     },
     0, "one of its texts is placed at {1e+308, -1e+308}, and a text is placed at most 1000000 points"},
    {"a text shown 10,000,000 points wide",
     [](SCBProject& p) { p.slabTextItems.front()->designData->scale = 1e7 / 271.3; }, 0,
     "points wide, and a text is shown at most 3072"},
    // Its thumbnail was drawn infinitely wide ("Image size -2147483648 x 300" in the log).
    {"a picture size of 1e308 x 1e308",
     [](SCBProject& p) {
         p.dimensions = {1e308, 1e308};
     },
     0, "the size of its picture is out of range"},
};

class HostileProjects : public ::testing::Test {
protected:
    testing_support::TempDir folder;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<Home> home;

    HostileProjects() {
        services::PhotoLibrary::setShared(std::make_shared<home_testing::FakePhotoLibrary>());
        registerModelArchiveClasses();
        registerContentArchiveClasses();
        registerTextStyleArchiveClasses();
        // As start-up installs it.
        SCBProjectsManager::setOpenCheck(&SCBProjectLimits::check);
    }
    ~HostileProjects() override {
        SCBProjectsManager::setOpenCheck(nullptr);
        ui::ProgressHUD::dismiss();
        if (screen) screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        core::WorkerPool::shared().waitIdle();
        SCBProjectsManager::waitUntilAllWritesFinish();
        services::PhotoLibrary::setShared(nullptr);
    }

    // The design, edited, saved by the store as a project of its own.
    std::string save(const std::function<void(SCBProject&)>& edit) {
        auto design = savedDesign();
        edit(*design);
        auto project = SCBProjectsManager::createProject();
        EXPECT_TRUE(project);
        design->projectID = project->projectID;
        design->appBuildNumber = project->appBuildNumber;
        design->backgroundImage = imageFromColor(gfx::Color{0.8, 0.5, 0.2, 1}, {1080, 1350});
        design->thumbnailImage = imageFromColor(gfx::Color{0.2, 0.5, 0.8, 1}, {240, 300});
        SCBProjectsManager::saveProject(design, {});
        SCBProjectsManager::waitUntilAllWritesFinish();
        core::RunLoop::main().runUntilIdle();
        clock.advance(1); // the next project's id is a second later
        return design->projectID;
    }

    std::shared_ptr<SCBProjectEditViewController> editor() {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this())
                     : nullptr;
    }

    // The list is read on the background queue.
    void list() {
        home->loadAndShowProjects();
        testing_support::runBackgroundAndMain();
        screen->runFor(0.1);
    }

    // PROJECTS > the project as the list shows it > `action`, and nothing after the choice; false
    // when it is not listed.
    bool choose(const std::string& projectID, const std::string& action) {
        int item = -1;
        for (size_t i = 0; i < home->projectsArray.size(); ++i)
            if (home->projectsArray[i]->projectID == projectID) item = int(i);
        if (item < 0) return false;
        home->collectionViewDidSelectItemAtIndexPath(*home->projectsCollectionView,
                                                     ui::IndexPath::forItem(item, 0));
        screen->runFor(1);
        auto* shown = home->presentedViewController();
        auto sheet =
            shown ? std::dynamic_pointer_cast<ui::AlertController>(shown->shared_from_this()) : nullptr;
        EXPECT_TRUE(sheet);
        if (!sheet) return true;
        for (const auto& choice : sheet->actions())
            if (choice->title() == action) sheet->chooseAction(choice);
        return true;
    }

    // PROJECTS > Edit on the listed project; false when it is not listed.
    bool edit(const std::string& projectID) {
        list();
        if (!choose(projectID, "Edit")) return false;
        waitForTheEditor();
        return true;
    }

    // A project the list shows, whose archive is then replaced by that of `projectID` (a project the
    // list leaves out), the list left as it was: what Edit and Duplicate meet when an archive
    // changes after the list was read.
    std::string listedThenReplacedBy(const std::string& projectID) {
        const std::string shown = save([](SCBProject&) {});
        list();
        const auto archive = [](const std::string& id) {
            return *SCBConstants::getProjectPathWithProjectID(id) / "project.SCB";
        };
        const std::string bytes = testing_support::readFile(archive(projectID));
        EXPECT_TRUE(core::writeFileAtomically(archive(shown), core::Data(bytes.begin(), bytes.end())).ok());
        return shown;
    }

    // The project is read on the background queue; the editor then builds its text elements, a few
    // a turn.
    void waitForTheEditor() {
        screen->runFor(0.5);
        core::WorkerPool::shared().waitIdle();
        screen->runFor(1);
        for (int turn = 0; turn < 1000 && editor() && editor()->isRestoringProject(); ++turn)
            core::RunLoop::main().runUntilIdle();
        screen->runFor(0.5);
    }

    // The error the progress indicator shows, gone by itself after a while.
    void expectShownError(const std::string& reason) {
        EXPECT_FALSE(editor());
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        const std::string shown = ui::ProgressHUD::shared()->statusLabel()->text();
        EXPECT_NE(shown.find(reason), std::string::npos) << shown;
        screen->runFor(10);
    }
};

TEST_F(HostileProjects, WhatTheEditorCannotBuildIsRefusedAndTheListStaysUsable) {
    screen = std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    home = std::make_shared<Home>(1, 5, nullptr);
    screen->setRootViewController(home);
    home_testing::settle(*screen);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testing_support::LogWatch log;
        const std::string id = save(c.edit);
        if (*c.refused) {
            // Left out of the list, with the reason in the log; Edit says it.
            EXPECT_FALSE(edit(id)) << "listed";
            const std::string logged = log.text();
            EXPECT_NE(logged.find("is left out of the list"), std::string::npos) << logged;
            EXPECT_NE(logged.find(c.refused), std::string::npos) << logged;
            ASSERT_TRUE(choose(listedThenReplacedBy(id), "Edit"));
            waitForTheEditor();
            expectShownError(c.refused);
            continue;
        }
        ASSERT_TRUE(edit(id)) << "not listed: " << log.text();
        auto opened = editor();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(opened->isRestoringProject());
        EXPECT_FALSE(ui::ProgressHUD::isVisible());
        EXPECT_EQ(opened->imageEditorView->elementsView()->subviews().size(), c.elements);
        home->dismissViewControllerAnimated(false);
        screen->runFor(0.5);
    }
}

// Two texts 2,040 points wide of seven one-letter lines whose archive says each line is a point
// high and the first set at a size of 1 (which makes the gaps between them a fraction of a point):
// what the lines tell passes, so the project is listed; as Edit builds the texts, the first turns
// out some 5,000 points tall, and the opening ends there, before any mask is made for it (a
// mask of 2,040 x 5,600 points is 730 MB): the editor closes and says why, and the project is
// written nothing. (Edit made that mask at the text's first selection and the quit saved it, which
// the next Edit refused.)
TEST_F(HostileProjects, ATextThatBuildsTallerThanItsLinesTellEndsTheOpening) {
    screen = std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    home = std::make_shared<Home>(1, 5, nullptr);
    screen->setRootViewController(home);
    home_testing::settle(*screen);

    const std::string id = save(twoTallTexts);
    const auto archive = *SCBConstants::getProjectPathWithProjectID(id) / "project.SCB";
    {
        const std::string bytes = testing_support::readFile(archive);
        testing_support::ArchiveEditor editor(core::Data(bytes.begin(), bytes.end()));
        // A member of a line's dictionary given a number of its own (equal numbers share an entry).
        const auto setMember = [&](std::uint64_t line, std::string_view name, double value) {
            const auto keys = editor.collectionMembers(line, "NS.keys");
            plist_t members = plist_dict_get_item(editor.entry(line), "NS.objects");
            for (std::uint32_t i = 0; i < keys.size(); ++i)
                if (testing_support::ArchiveEditor::string(editor.entry(keys[i])) == name)
                    plist_array_set_item(members, plist_new_uid(editor.add(plist_new_real(value))), i);
        };
        int lines = 0;
        for (std::uint64_t uid = 1; uid < editor.count(); ++uid) {
            const auto members = editor.dictionaryMembers(uid);
            bool isLine = false, first = false;
            for (const auto& [key, member] : members) {
                isLine = isLine || key == "lineHeight";
                if (key == "index") {
                    std::uint64_t index = 0;
                    plist_get_uint_val(editor.entry(member), &index);
                    first = index == 10;
                }
            }
            if (!isLine) continue;
            ++lines;
            setMember(uid, "lineHeight", 1);
            if (first) setMember(uid, "fontSize", 1);
        }
        EXPECT_EQ(lines, 14);
        const core::Data edited = editor.data();
        ASSERT_TRUE(core::writeFileAtomically(archive, edited).ok());
    }
    const std::string written = testing_support::readFile(archive);

    testing_support::LogWatch log;
    ASSERT_TRUE(edit(id)) << "not listed: " << log.text();
    expectShownError("This project cannot be opened: it would take");
    EXPECT_EQ(home->presentedViewController(), nullptr);
    SCBProjectsManager::waitUntilAllWritesFinish();
    EXPECT_TRUE(testing_support::readFile(archive) == written) << "the project was written";
}

// The other way round: lines that tell a content taller than a mask can be (past 8,191 points),
// of a text that builds shorter, under it. The element's mask is made at its first selection, over
// its content as built: a text 2,040 x 8,000 points takes one of 8,160 x 32,000 pixels, 1 GB. That
// is charged, the largest mask there is, not nothing. (Told past the picture limit the mask cost
// nothing: a design of two such texts opened, its first selection took 1.35 GB, and the quit saved
// a mask the next Edit refused.)
TEST_F(HostileProjects, ATextToldTallerThanAMaskCanBeStillPaysForTheMaskItBuilds) {
    const auto slab = drawnText("A\nB\nC\nD\nE\nF\nG", 2040);
    const double side = gfx::kMaxImageDimension / SCBProjectLimits::kMaskPixelsPerPoint;
    ASSERT_GT(SCBProjectLimits::estimatedHeight(*slab), side);
    const gfx::Size built{2040, 8000};
    const std::uint64_t mask = SCBProjectLimits::kMaskPixelBytes * std::uint64_t(2040 * 4) * (8000 * 4);
    EXPECT_GE(SCBProjectLimits::cost(*slab, nullptr, built), mask);
    EXPECT_GT(SCBProjectLimits::cost(*slab, nullptr, built), SCBProjectLimits::kDesignBudget);
    // Unbuilt, and built past what a mask can be, no mask is made for it: none is charged.
    for (const gfx::Size size : {gfx::Size{}, gfx::Size{2040, 9000}})
        EXPECT_LT(SCBProjectLimits::cost(*slab, nullptr, size), SCBProjectLimits::kDesignBudget)
            << size.width << " x " << size.height;
}

// Duplicate takes Edit's road: the project is read and checked on the background queue behind the
// progress indicator, nothing of it on the main thread at the tap; what Edit refuses is refused with
// the same reason and copied nowhere, what it opens is copied and listed first. (Duplicate read the
// whole project on the main thread, pictures and masks, and copied designs the editor refuses.)
TEST_F(HostileProjects, DuplicateReadsAndChecksAProjectAsEditDoes) {
    screen = std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
    home = std::make_shared<Home>(1, 5, nullptr);
    screen->setRootViewController(home);
    home_testing::settle(*screen);

    // Where projects are decoded.
    std::atomic<int> readOnTheMainThread = 0, readElsewhere = 0;
    core::ArchiveRegistry::registerClass("SCBProject", [&] {
        ++(core::RunLoop::main().isCurrentThread() ? readOnTheMainThread : readElsewhere);
        return std::make_shared<SCBProject>();
    });
    auto duplicate = [&](const std::string& id, const std::string& refused, bool listed) {
        const std::string chosen = listed ? id : listedThenReplacedBy(id);
        const size_t before = SCBProjectsManager::getProjectIDs().size();
        readOnTheMainThread = readElsewhere = 0;
        ASSERT_TRUE(choose(chosen, "Duplicate")) << "not listed";
        screen->runFor(0.5); // the sheet goes, then its action runs
        testing_support::runBackgroundAndMain();
        SCBProjectsManager::waitUntilAllWritesFinish();
        testing_support::runBackgroundAndMain();
        EXPECT_EQ(readOnTheMainThread, 0);
        // An archive of lists or strings longer than a design has is refused before any object.
        if (refused.empty()) EXPECT_GT(readElsewhere, 0);
        const auto ids = SCBProjectsManager::getProjectIDs();
        if (!refused.empty()) {
            EXPECT_EQ(ids.size(), before) << "copied";
            EXPECT_TRUE(ui::ProgressHUD::isVisible());
            const std::string shown = ui::ProgressHUD::shared()->statusLabel()->text();
            EXPECT_NE(shown.find(refused), std::string::npos) << shown;
            screen->runFor(10); // the error goes by itself
            return;
        }
        ASSERT_EQ(ids.size(), before + 1);
        EXPECT_NE(ids.front(), chosen);
        screen->runFor(1);
        EXPECT_FALSE(ui::ProgressHUD::isVisible());
        ASSERT_FALSE(home->projectsArray.empty());
        EXPECT_EQ(home->projectsArray.front()->projectID, ids.front());
        SCBProjectsManager::deleteProjectWithID(ids.front());
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string id = save(c.edit);
        list();
        // A project the list leaves out is not offered: its Duplicate is that of a project the
        // list showed before its archive changed.
        duplicate(id, c.refused, !*c.refused);
    }
    // A project whose archive was damaged after the list was read.
    SCOPED_TRACE("a part that cannot be read");
    const std::string id = save([](SCBProject&) {});
    list();
    ASSERT_TRUE(core::writeFileAtomically(*SCBConstants::getProjectPathWithProjectID(id) / "project.SCB",
                                          testing_support::archiveFixture("hostile-part-of-another-class"))
                    .ok());
    duplicate(id, "\"slabTextItems\" holds an object of the class \"SCBFilter\"", true);
    registerModelArchiveClasses();
}

} // namespace
