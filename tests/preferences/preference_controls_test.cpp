#include "events/notification_names.h"
#include "model/database_json.h"
#include "preferences/preference_controls.h"
#include "support/sample_styles.h"
#include "support/stand_in_machine.h"
#include "support/test.h"

namespace tessaril {
namespace {

struct PreferenceControlsTest : ::testing::Test, StandInMachine {
    PreferenceControlsTest() {
        application.preferences().set("UseiCloud", true);
        application.preferenceSync().setUploadHandler(
            [this] { uploaded.push_back(application.preferences().string("DefaultAuthor")); });
    }

    /// How many uploads `act` makes.
    template <typename Act>
    std::size_t uploadsOf(Act act) {
        uploaded.clear();
        act();
        return uploaded.size();
    }

    Application application{surroundings()};
    PreferenceControls& controls = application.preferenceControls();
    CloudSwitch& cloud = application.cloudSwitch();
    DatabaseCommands& commands = application.databaseCommands();
    std::vector<std::string> uploaded;
};

TEST_F(PreferenceControlsTest, EachControlStoresWhereItBelongsAndUploadsWhatTravels) {
    EXPECT_EQ(uploadsOf([&] { controls.turn("WarnReadOnly", false); }), 1U);
    EXPECT_EQ(uploadsOf([&] { controls.turn("toggleShortcut", false); }), 1U);
    EXPECT_EQ(uploadsOf([&] { controls.turn("InjectIframes", true); }), 0U);
    EXPECT_EQ(uploadsOf([&] { controls.choose(themeMenu, 8); }), 1U);
    EXPECT_EQ(uploadsOf([&] { controls.setFontSize(30); }), 1U);
    EXPECT_FALSE(standard.values.contains("toggleShortcut"));
    EXPECT_EQ(shared.values,
              (decltype(shared.values){{"InjectIframes", true}, {"toggleShortcut", false}}));
    EXPECT_EQ(standard.values.at("ACETheme"), preferenceValue("dark"));

    EXPECT_EQ(uploadsOf([&] { controls.edit("DefaultAuthor", "J"); }), 0U);
    controls.edit("DefaultAuthor", "");
    EXPECT_EQ(uploadsOf([&] { controls.endEditing("DefaultAuthor"); }), 1U);
    EXPECT_EQ(standard.values.at("DefaultAuthor"), preferenceValue(""));
    EXPECT_EQ(uploadsOf([&] { controls.endEditing("DefaultAuthor"); }), 0U) << "nothing edited";
    controls.edit("DefaultNamespace", "n");
    EXPECT_EQ(uploadsOf([&] { controls.endAllEditing(); }), 1U);
    application.preferences().set("UseiCloud", false);
    EXPECT_EQ(uploadsOf([&] { controls.turn("WarnReadOnly", true); }), 0U);
    application.preferences().set("UseiCloud", true);

    controls.setAddress("siteAddress", "https://styles.tessaril.example");
    EXPECT_FALSE(standard.values.contains("siteAddress")) << "as it was";
    EXPECT_EQ(uploadsOf([&] { controls.setAddress("siteAddress", " https://own.example\n"); }), 0U);
    EXPECT_EQ(controls.text("siteAddress"), "https://own.example");
    controls.setAddress("siteAddress", " ");
    EXPECT_FALSE(standard.values.contains("siteAddress")) << "a default is never stored";
    EXPECT_EQ(controls.text("siteAddress"), "https://styles.tessaril.example");

    using entered = PreferenceControls::entered;
    const std::string server = "postgresql://me@db.example/x";
    EXPECT_EQ(controls.setAddress("recordStoreAddress", "postgresql://me:se?cret@db.example/x"),
              entered::storedWithoutPassword);
    EXPECT_EQ(controls.text("recordStoreAddress"), server);
    EXPECT_EQ(controls.setAddress("recordStoreAddress", "postgres:/me:secret@db.example/x"),
              entered::notUnderstood);
    EXPECT_EQ(controls.setAddress("recordStoreAddress", "postgresql://me:secret@db.example:y/x"),
              entered::holdsPassword);
    EXPECT_EQ(controls.text("recordStoreAddress"), server) << "as it was";
    EXPECT_EQ(controls.setAddress("recordStoreAddress", ""), entered::stored);
    EXPECT_EQ(controls.text("recordStoreAddress"), "");
}

TEST_F(PreferenceControlsTest, TheCloudIsSwitchedOnlyWithAnAccount) {
    std::vector<std::string> steps;
    int changes = 0;
    std::function<void(bool)> answer;
    const auto subscription = application.notificationCenter().observe(
        notifications::lockForiCloud, [&](const notification&) {
            steps.emplace_back(cloud.isOn() ? "lock" : "lock of nothing");
        });
    cloud.setChangeHandler([&] { ++changes; });
    cloud.setAccess({}); // nobody to ask
    cloud.paneShown();
    EXPECT_FALSE(cloud.isOn() || cloud.isAvailable());
    cloud.turn(true);
    EXPECT_FALSE(cloud.isOn());

    cloud.setAccess({.askAccountStatus = [&](auto reply) { answer = std::move(reply); },
                     .prepareSync = [&] { steps.emplace_back("prepare"); },
                     .startSync = [&] { steps.emplace_back("sync"); }});
    cloud.paneShown();
    EXPECT_EQ(changes, 1) << "no answer yet";
    answer(true);
    EXPECT_TRUE(cloud.isAvailable());
    cloud.turn(true);
    cloud.turn(true);
    EXPECT_THAT(steps, ElementsAre("prepare", "lock")) << "no sync on this thread";
    dispatcher.runAll();
    EXPECT_EQ(dispatcher.priorities, std::vector{taskPriority::userInitiated});
    EXPECT_THAT(steps, ElementsAre("prepare", "lock", "sync"));
    answer(false);
    EXPECT_EQ(standard.values.at("UseiCloud"), preferenceValue(false));
    EXPECT_EQ(changes, 3);
}

TEST_F(PreferenceControlsTest, AnImportHoldsTheButtonsUntilTheListIsRefreshed) {
    files.contents["/in.sdb"] = *encodeDatabase({.styles = {namedStyle("From file", 1)}});
    std::vector<std::string> heard;
    commands.setChangeHandler([&] { heard.emplace_back(commands.importTitle()); });
    const auto subscription = application.notificationCenter().observe(
        notifications::refreshTable, [&](const notification&) {
            heard.push_back("rows: " +
                            std::to_string(application.store().snapshot().styles.size()));
        });
    commands.importFrom("/in.sdb");
    commands.importFrom("/in.sdb");
    commands.reset();
    EXPECT_FALSE(commands.areAvailable());
    EXPECT_THAT(alerts.questions, IsEmpty());
    dispatcher.runAll();
    EXPECT_THAT(heard, ElementsAre("Importing...", "rows: 1", "Import Style DB"));
    EXPECT_EQ(dispatcher.priorities.front(), taskPriority::utility);

    files.contents["/in.json"] = files.contents["/in.sdb"];
    commands.importFrom("/in.json"); // a panel takes any name that is typed
    EXPECT_TRUE(commands.areAvailable());
    ASSERT_EQ(alerts.alerts.size(), 1U);
    EXPECT_EQ(alerts.alerts[0].title, "Error reading style database");
}

TEST_F(PreferenceControlsTest, AnExportNeverReplacesAFileUnasked) {
    files.contents["/a.txt.sdb"] = "theirs";
    alerts.answers.push_back({.button = 0});
    commands.exportTo("/a.txt");
    dispatcher.runAll();
    EXPECT_EQ(alerts.questions.size(), 1U);
    EXPECT_EQ(files.contents.at("/a.txt.sdb"), "theirs");
    alerts.answers.push_back({.button = 1});
    commands.exportTo("/a.txt");
    commands.exportTo("/b.SDB");
    dispatcher.runAll();
    EXPECT_TRUE(decodeDatabase(files.contents.at("/a.txt.sdb")));
    EXPECT_TRUE(decodeDatabase(files.contents.at("/b.SDB")));
    EXPECT_EQ(alerts.questions.size(), 2U);
}

TEST_F(PreferenceControlsTest, AResetAsksAndRefusesWhileAStyleIsOpen) {
    application.store().appendStyle(namedStyle("a", 1));
    NotificationCenter& center = application.notificationCenter();
    int refreshed = 0;
    const auto subscription =
        center.observe(notifications::refreshTable, [&](const notification&) { ++refreshed; });
    center.post(notifications::addToOpenStyles, 1);
    center.post(notifications::addToOpenStyles, 2);
    center.post(notifications::removeFromOpenStyles, 2);
    commands.reset();
    EXPECT_THAT(alerts.questions, IsEmpty());
    EXPECT_THAT(alerts.alerts, ElementsAre(RecordingAlerts::shown{
                                   "Cannot Reset Style Database",
                                   "There are still styles open in the Style Editor. Please close "
                                   "all styles before resetting the database."}));
    center.post(notifications::removeFromOpenStyles, 1);
    alerts.answers = {{.button = 0}, {.button = 1}};
    commands.reset();
    EXPECT_EQ(application.store().snapshot().styles.size(), 1U) << "answered No";
    EXPECT_EQ(alerts.questions.front(),
              (alertQuestion{.title = "WARNING: This will delete all current styles.",
                             .text = "If iCloud sync is enabled, this will also erase all styles "
                                     "from iCloud. This action cannot be undone. Are you sure you "
                                     "would like to reset your style database?",
                             .buttons = {"No", "Yes"},
                             .style = alertStyle::critical,
                             .destructiveButton = 1}));
    commands.reset();
    EXPECT_FALSE(commands.areAvailable());
    dispatcher.runAll();
    EXPECT_TRUE(application.store().snapshot().styles.empty());
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(commands.areAvailable());
}

} // namespace
} // namespace tessaril
