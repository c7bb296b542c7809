/*
 * Gtest cases check SCBConstants, SCBShareCounters and SCBUIManager against case tables. The
 * Constants fixture forces a 4 GiB x86_64 machine through core::SystemInfo overrides and points
 * SCRIBLO_HOME at a new temporary folder, so user defaults start empty. TearDown clears those
 * overrides and the injected remote-quality and push-settings sources, so later cases start
 * without them. Two fakes stand in for the remote quality configuration and the push permission
 * service, and each case sets their fields directly. Answers that arrive later are checked by
 * running the main run loop until it is idle.
 */
#include "foundation/SCBConstants.h"
#include "foundation/SCBShareCounters.h"
#include "foundation/SCBUIManager.h"
#include "platform/core/Localization.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// 2^30 = 1073741824 bytes; memory sizes in the cases are built as multiples of it.
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// Returns whatever oldValue and newValue hold, so an empty optional stands for a remote number
// that is missing.
class FakeRemoteQuality : public SCBRemoteQualitySource {
public:
    std::optional<double> oldValue, newValue;
    std::optional<double> getOldDeviceQuality() override { return oldValue; }
    std::optional<double> getNewDeviceQuality() override { return newValue; }
};

// getAuthorizationStatus calls reply at once with the current field, so any later delivery seen in
// the tests comes from SCBConstants and not from this fake.
class FakePushSettings : public SCBPushSettingsSource {
public:
    SCBNotificationAuthorization authorization = SCBNotificationAuthorization::NotDetermined;
    std::uint32_t types = SCBNotificationTypeNone;
    void getAuthorizationStatus(std::function<void(SCBNotificationAuthorization)> reply) override {
        reply(authorization);
    }
    std::uint32_t currentNotificationTypes() override { return types; }
};

// Every case starts from an empty data folder (fresh user defaults) and a device with 4 GiB.
class Constants : public ::testing::Test {
protected:
    // The overrides act on the process-wide shared SystemInfo, which is why TearDown has to reset
    // them.
    void SetUp() override {
        core::SystemInfo::shared().setPhysicalMemory(4 * kGiB);
        core::SystemInfo::shared().setMachineIdentifier("x86_64");
    }
    void TearDown() override {
        core::SystemInfo::shared().resetOverrides();
        SCBConstants::setRemoteQualitySource(nullptr);
        SCBConstants::setPushSettingsSource(nullptr);
    }
    core::UserDefaults& defaults() { return core::UserDefaults::standard(); }

    // m_home is declared before m_env, so the folder exists before the variable points at it, and
    // the variable is restored before the folder is destroyed.
    TempDir m_home;
    ScopedEnv m_env{"SCRIBLO_HOME", m_home.path().string()};
};

} // namespace

TEST_F(Constants, DeviceClassesAndOutputSize) {
    struct Case {
        std::uint64_t memory;
        const char* machine;
        bool old, lowPerformance;
        double edge;
    };
    // Memory below 2 GiB makes an old device whatever the machine, even at 2^31-1 bytes, one byte
    // short. Exactly 2 GiB on x86_64 is not old. iPhone4,1 and iPad2,7 are old and low-performance
    // even with 8 GiB, but iPhone5,1 is neither. In these cases the edge is 1000 for
    // low-performance devices and 1600 for all others.
    const Case cases[] = {
        {1 * kGiB, "x86_64", true, false, 1600},  {(std::uint64_t(1) << 31) - 1, "x86_64", true, false, 1600},
        {2 * kGiB, "x86_64", false, false, 1600}, {2 * kGiB, "iPhone4,1", true, true, 1000},
        {8 * kGiB, "iPad2,7", true, true, 1000},  {8 * kGiB, "iPhone5,1", false, false, 1600},
    };
    for (const auto& c : cases) {
        core::SystemInfo::shared().setPhysicalMemory(c.memory);
        core::SystemInfo::shared().setMachineIdentifier(std::string(c.machine));
        EXPECT_EQ(SCBConstants::isOldDevice(), c.old) << c.memory << " " << c.machine;
        EXPECT_EQ(SCBConstants::isLowPerformanceDevice(), c.lowPerformance) << c.machine;
        // The expected output is a square, built from the case's edge on both axes.
        EXPECT_EQ(SCBConstants::getOutPutResolutionSize(), gfx::Size(c.edge, c.edge));
    }
}

TEST_F(Constants, RenderQuality) {
    auto remote = std::make_shared<FakeRemoteQuality>();
    remote->oldValue = 3;
    remote->newValue = 7;
    SCBConstants::setRemoteQualitySource(remote);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<int> selected;
        bool old;
        bool disclaimerAccepted;
        std::optional<double> remoteValue; // replaces the remote number of the device class
        int expected;
    };
    // On an old device without the disclaimer, selections of 8 and 6 are capped to 5, while 5 and
    // 2 pass through. Accepting the disclaimer lifts the cap, so 8 stays 8. With no selection, or
    // a selection of 0 or 1, the remote number for the device class is used: 3 for old and 7 for
    // new. A selection of 1000 is clamped to 10.
    const Case cases[] = {
        {8, true, false, {}, 5},    {8, true, true, {}, 8},       {8, false, false, {}, 8},
        {6, true, false, {}, 5},    {5, true, false, {}, 5},      {2, true, false, {}, 2},
        {{}, true, false, {}, 3},   {0, false, false, {}, 7},     {1, false, false, {}, 7},
        {1, true, false, {}, 3}, // remote values out of range or missing are clamped to 1..10
        {{}, false, false, 0, 1},   {{}, false, false, -4, 1},    {{}, false, false, 50, 10},
        {{}, false, false, nan, 1}, {1000, false, false, {}, 10},
    };
    for (const auto& c : cases) {
        // Clears the previous case's selection; the key is written again only when the case has
        // one.
        defaults().remove("user_selected_quality");
        if (c.selected) defaults().setInteger(*c.selected, "user_selected_quality");
        defaults().setBool(c.disclaimerAccepted, "quality_disclaimer_accepted");
        // The machine is still x86_64 from SetUp, so memory alone picks the class: 1 GiB is old
        // and 4 GiB is new.
        core::SystemInfo::shared().setPhysicalMemory(c.old ? kGiB : 4 * kGiB);
        // A remoteValue replaces both class numbers, so the result does not depend on the class: 0
        // and -4 give 1, 50 gives 10, and NaN gives 1.
        remote->oldValue = c.remoteValue.value_or(3);
        remote->newValue = c.remoteValue.value_or(7);
        EXPECT_EQ(SCBConstants::getRenderImageQuality(), c.expected)
            << "selected " << c.selected.value_or(-1) << " old " << c.old << " disclaimer "
            << c.disclaimerAccepted;
    }
    // Without a remote configuration at all.
    SCBConstants::setRemoteQualitySource(nullptr);
    // With no remote source and no selection, the result is 1, the lower end of the clamp.
    defaults().remove("user_selected_quality");
    EXPECT_EQ(SCBConstants::getRenderImageQuality(), 1);
}

TEST_F(Constants, PushPermissionStatus) {
    auto push = std::make_shared<FakePushSettings>();
    SCBConstants::setPushSettingsSource(push);
    std::optional<SCBPushPermissionStatus> answer;
    // answer is cleared first, so a callback that has not run shows as empty rather than as the
    // previous value.
    auto ask = [&] {
        answer.reset();
        SCBConstants::notificationAuthorizationStatusWithCompletionBlock(
            [&](SCBPushPermissionStatus status, std::optional<core::Error> error) {
                EXPECT_TRUE(core::RunLoop::main().isCurrentThread());
                EXPECT_FALSE(error.has_value());
                answer = status;
            });
    };

    // A fresh installation writes both flags NO and answers "not asked" at once.
    ask();
    // The "not asked" answer comes back before any run loop turn, and both keys now exist in the
    // defaults.
    EXPECT_EQ(answer, SCBPushPermissionStatusNotAsked);
    EXPECT_TRUE(defaults().has("PermissionForRemoteNotificationsAsked"));
    EXPECT_FALSE(defaults().boolForKey("RemoteNotificationsAskRejected"));
    EXPECT_TRUE(defaults().has("RemoteNotificationsAskRejected"));

    // Refused in the pre-prompt: 1 whatever the system says.
    push->authorization = SCBNotificationAuthorization::Authorized;
    // The rejected flag wins even though the fake system reports Authorized.
    defaults().setBool(true, "RemoteNotificationsAskRejected");
    ask();
    EXPECT_EQ(answer, SCBPushPermissionStatusRejected);
    // Clearing the rejected flag and marking the prompt as asked makes the following cases depend
    // on the system's answer.
    defaults().setBool(false, "RemoteNotificationsAskRejected");
    defaults().setBool(true, "PermissionForRemoteNotificationsAsked");

    // From 10.0 on the system's answer arrives later, through the main queue.
    core::SystemInfo::shared().setSystemVersion("13.0");
    // Provisional maps to "not asked", like NotDetermined.
    const std::pair<SCBNotificationAuthorization, SCBPushPermissionStatus> modern[] = {
        {SCBNotificationAuthorization::NotDetermined, SCBPushPermissionStatusNotAsked},
        {SCBNotificationAuthorization::Denied, SCBPushPermissionStatusRejected},
        {SCBNotificationAuthorization::Authorized, SCBPushPermissionStatusAuthorized},
        {SCBNotificationAuthorization::Provisional, SCBPushPermissionStatusNotAsked},
    };
    for (const auto& [authorization, expected] : modern) {
        push->authorization = authorization;
        ask();
        // Nothing is answered until the main run loop processes the posted work.
        EXPECT_FALSE(answer.has_value());
        core::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answer, expected);
    }

    // Before 10.0 the notification types decide, at once.
    core::SystemInfo::shared().setSystemVersion("9.3");
    // No types means rejected. Alert among the types means authorized. Badge and sound without
    // alert mean "not asked". No run loop turn is needed here.
    const std::pair<std::uint32_t, SCBPushPermissionStatus> legacy[] = {
        {SCBNotificationTypeNone, SCBPushPermissionStatusRejected},
        {SCBNotificationTypeAlert | SCBNotificationTypeBadge, SCBPushPermissionStatusAuthorized},
        {SCBNotificationTypeBadge | SCBNotificationTypeSound, SCBPushPermissionStatusNotAsked},
    };
    for (const auto& [types, expected] : legacy) {
        push->types = types;
        ask();
        EXPECT_EQ(answer, expected);
    }

    // With no push service installed the desktop answers "denied".
    SCBConstants::setPushSettingsSource(nullptr);
    // This uses a modern version, so the answer still comes through the main queue and needs
    // runUntilIdle.
    core::SystemInfo::shared().setSystemVersion("13.0");
    ask();
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer, SCBPushPermissionStatusRejected);
}

TEST_F(Constants, ErrorsAndTheirTranslation) {
    // A temporary resource folder holds a French table with a single entry.
    TempDir resources;
    writeFile(resources.path() / "fr.lproj/Localizable.json",
              R"({"The internet connection appears to be offline.": "La connexion semble hors ligne."})");
    ScopedEnv search("SCRIBLO_RESOURCES", resources.path().string());
    ScopedEnv language("LC_ALL", "fr_FR.UTF-8");
    // Reloads after the environment changes, so lookups read the temporary folder under the French
    // locale.
    core::Resources::reload();
    core::reloadLocalization();

    const core::Error offline =
        SCBConstants::createErrorWithText("The internet connection appears to be offline.");
    // A known English message becomes code 100 with the translated text. The translated text
    // itself is not recognised and gets code 0, and unknown text is kept as it is with code 0.
    EXPECT_EQ(offline, core::Error("com.company", 100, "La connexion semble hors ligne."));
    EXPECT_EQ(SCBConstants::createErrorWithText("La connexion semble hors ligne.").code, 0);
    EXPECT_EQ(SCBConstants::createErrorWithText("Couldn't clone project"),
              core::Error("com.company", 0, "Couldn't clone project"));
    // "Cancel" has no table entry, and the expected result is the input exactly as given.
    EXPECT_EQ(SCBConstants::getLocalizedUpperCaseString("Cancel"), "Cancel");

    core::Resources::reload();
    core::reloadLocalization();
}

TEST_F(Constants, PathsStayInsideTheirFolders) {
    const auto documents = SCBConstants::getDocumentsDirectory();
    // Projects and watermarks both live under the Scriblo folder in documents.
    EXPECT_EQ(SCBConstants::getApplicationProjectsDirectory(), documents / "Scriblo/Projects");
    EXPECT_EQ(SCBConstants::getApplicationWatermarksDirectory(), documents / "Scriblo/Watermarks");
    const std::string id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F_listingImage";
    EXPECT_EQ(*SCBConstants::getWatermarkImagePathWithWatermarkID(id),
              documents / "Scriblo/Watermarks" / (id + ".png"));
    EXPECT_EQ(*SCBConstants::getProjectBackgroundImagePathWithProjectID("20261214101010-A"),
              documents / "Scriblo/Projects/20261214101010-A/backgroundImage.png");
    EXPECT_EQ(*SCBConstants::getProjectThumbnailPathWithProjectID("20261214101010-A"),
              documents / "Scriblo/Projects/20261214101010-A/thumbnailImage.png");
    // Working out these paths must not create any folder on disk.
    EXPECT_FALSE(std::filesystem::exists(SCBConstants::getApplicationDirectory())) << "paths make no folder";
    // Empty, dot, dot-dot and any ID with a separator are refused for project paths, and the
    // result is not ok.
    for (const char* bad : {"", ".", "..", "../Watermarks", "a/b"}) {
        EXPECT_FALSE(SCBConstants::getProjectPathWithProjectID(bad).ok()) << bad;
        EXPECT_FALSE(SCBConstants::getProjectThumbnailPathWithProjectID(bad).ok()) << bad;
    }
    // ".." + ".png" is a plain name inside the folder; separators are what could leave it.
    for (const char* bad : {"", "../Watermarks", "a/b", "/etc/x"})
        EXPECT_FALSE(SCBConstants::getWatermarkImagePathWithWatermarkID(bad).ok()) << bad;
}

// Traced cases: the shared counter goes up by one until it reaches 120, so 119 becomes 120 while
// 120 and 150 stay. The mod counter is set to 1 when the count reaches 5, whether it was absent or
// 0, and also when 119 becomes 120 with no mod. With 9 and mod 2 it stays 2, and below 5 it stays
// absent.
TEST_F(Constants, ShareCounters) {
    struct Case {
        std::optional<int> shared, mod;
        std::optional<int> expectedShared, expectedMod;
    };
    const Case cases[] = {
        {{}, {}, 1, {}}, {3, {}, 4, {}},    {4, {}, 5, 1},    {4, 0, 5, 1},
        {9, 2, 10, 2},   {119, {}, 120, 1}, {120, 0, 120, 0}, {150, {}, 150, {}},
    };
    for (const auto& c : cases) {
        // Each case gets its own home folder, so the standard store starts empty.
        TempDir home;
        ScopedEnv env("SCRIBLO_HOME", home.path().string());
        auto& store = core::UserDefaults::standard();
        if (c.shared) store.setInteger(*c.shared, "numberOfTimeShared");
        if (c.mod) store.setInteger(*c.mod, "numberOfTimeSharedMod");
        SCBShareCounters::recordShare(store);
        // Written through to the file at once.
        core::UserDefaults reread(store.file());
        const auto value = [&](const char* key) -> std::optional<int> {
            if (!reread.has(key)) return std::nullopt;
            return static_cast<int>(reread.integerForKey(key));
        };
        // The file is checked only when the counter changed, because the cases at 120 and 150
        // write nothing new.
        if (c.expectedShared != c.shared) {
            EXPECT_EQ(value("numberOfTimeShared"), c.expectedShared) << c.shared.value_or(-1);
        }
        // A missing counter reads as 0 in memory, which matches the value_or(0).
        EXPECT_EQ(store.integerForKey("numberOfTimeShared"), c.expectedShared.value_or(0));
        EXPECT_EQ(store.has("numberOfTimeSharedMod")
                      ? std::optional<int>(store.integerForKey("numberOfTimeSharedMod"))
                      : std::nullopt,
                  c.expectedMod)
            << c.shared.value_or(-1);
    }
}

// Types 0 to 6 map to colours, while 7 and -1 give none. Colours are compared with a 1e-9
// tolerance because white(2/3) is not an exact byte value.
TEST(Theme, FontAndColours) {
    const std::pair<int, std::optional<gfx::Color>> colours[] = {
        {0, gfx::Color::fromBytes(0x08, 0x07, 0x05)},
        {1, gfx::Color::fromBytes(0x40, 0x43, 0x4E)},
        {2, gfx::Color::fromBytes(0xED, 0xF2, 0xF3)},
        {3, gfx::Color::white(2.0 / 3)},
        {4, gfx::Color::fromBytes(0xEB, 0x25, 0x41)},
        {5, gfx::Color::white()},
        {6, gfx::Color::black()},
        {7, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [type, colour] : colours) {
        const auto actual = SCBUIManager::colorWithType(type);
        ASSERT_EQ(actual.has_value(), colour.has_value()) << type;
        if (colour) {
            EXPECT_TRUE(actual->isClose(*colour, 1e-9)) << type;
        }
    }
    // A 16-point font must exist and report exactly that point size.
    const auto font = SCBUIManager::fontWithSize(16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 16);
}
