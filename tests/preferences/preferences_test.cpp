#include "events/notification_names.h"
#include "model/database_json.h"
#include "preferences/change_announcement.h"
#include "preferences/preference_controls.h"
#include "preferences/preference_menus.h"
#include "preferences/preference_sync.h"
#include "support/sample_styles.h"
#include "support/stand_in_machine.h"
#include "support/test.h"

namespace tessaril {
namespace {

struct PreferenceControlsTest : ::testing::Test, StandInMachine {
    PreferenceControlsTest() {
        application.preferences().set("UseiCloud", true);
        application.preferenceSync().setUploadHandler([this] { ++uploaded; });
    }

    Application application{surroundings()};
    PreferenceControls& controls = application.preferenceControls();
    CloudSwitch& cloud = application.cloudSwitch();
    DatabaseCommands& commands = application.databaseCommands();
    int uploaded = 0;
};

TEST_F(PreferenceControlsTest, EachControlStoresWhereItBelongsAndUploadsWhatTravels) {
    const std::pair<std::function<void()>, int> acts[] = {
        {[&] { controls.turn("WarnReadOnly", false); }, 1},
        {[&] { controls.turn("toggleShortcut", false); }, 1},
        {[&] { controls.turn("InjectIframes", true); }, 0},
        {[&] { controls.choose(themeMenu, 8); }, 1},
        {[&] { controls.setFontSize(30); }, 1},
        {[&] { controls.edit("DefaultAuthor", ""); }, 0},
        {[&] { controls.endEditing("DefaultAuthor"); }, 1},
        {[&] { controls.endEditing("DefaultAuthor"); }, 0}, // nothing edited
        {[&] { controls.edit("DefaultNamespace", "n"), controls.endAllEditing(); }, 1},
        {[&] { controls.setAddress("siteAddress", " https://own.example\n"); }, 0},
        {[&] { application.preferences().set("UseiCloud", false); }, 0},
        {[&] { controls.turn("WarnReadOnly", true); }, 0}};
    for (int number = 0; const auto& [act, uploads] : acts) {
        SCOPED_TRACE(++number);
        uploaded = 0;
        act();
        EXPECT_EQ(uploaded, uploads);
    }
    EXPECT_FALSE(standard.values.contains("toggleShortcut"));
    EXPECT_EQ(shared.values,
              (decltype(shared.values){{"InjectIframes", true}, {"toggleShortcut", false}}));
    EXPECT_EQ(standard.values.at("ACETheme"), preferenceValue("dark"));
    EXPECT_EQ(standard.values.at("DefaultAuthor"), preferenceValue(""));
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
    EXPECT_THAT(alerts.taken(), ElementsAre("Error reading style database"));
}

TEST_F(PreferenceControlsTest, AnExportNeverReplacesAFileUnasked) {
    files.contents["/a.txt.sdb"] = "theirs";
    alerts.answers = {{.button = 0}, {.button = 1}};
    for (const bool isReplaced : {false, true}) {
        commands.exportTo("/a.txt");
        dispatcher.runAll();
        EXPECT_EQ(files.contents.at("/a.txt.sdb") == "theirs", !isReplaced);
    }
    commands.exportTo("/b.SDB");
    dispatcher.runAll();
    EXPECT_TRUE(decodeDatabase(files.contents.at("/b.SDB")));
    EXPECT_EQ(alerts.questions.size(), 2U);
}

TEST_F(PreferenceControlsTest, AResetAsksAndRefusesWhileAStyleIsOpen) {
    application.store().appendStyle(namedStyle("a", 1));
    application.styleList().refreshTable();
    NotificationCenter& center = application.notificationCenter();
    center.post(notifications::addToOpenStyles, 1);
    center.post(notifications::addToOpenStyles, 2);
    center.post(notifications::removeFromOpenStyles, 2);
    commands.reset();
    EXPECT_THAT(alerts.questions, IsEmpty());
    EXPECT_THAT(alerts.taken(), ElementsAre("Cannot Reset Style Database"));
    center.post(notifications::removeFromOpenStyles, 1);
    alerts.answers = {{.button = 0}, {.button = 1}};
    commands.reset();
    EXPECT_EQ(application.store().snapshot().styles.size(), 1U) << "answered No";
    EXPECT_THAT(alerts.questions.front().buttons, ElementsAre("No", "Yes"));
    EXPECT_EQ(alerts.questions[0].destructiveButton, 1) << "closing the question is no Yes";
    commands.reset();
    EXPECT_FALSE(commands.areAvailable());
    dispatcher.runAll();
    EXPECT_THAT(application.styleList().styles(), IsEmpty()) << "the list is read anew";
    EXPECT_TRUE(commands.areAvailable());

    // One that fails is none for the cloud either.
    int resets = 0;
    OpenStyles none(center);
    DatabaseCommands own(
        {files, alerts, dispatcher, center, application.store(), none, [&resets] { ++resets; }});
    application.store().appendStyle(namedStyle("b", 2));
    application.store().saveDatabase();
    dispatcher.runAll();
    for (const bool fails : {true, false}) {
        files.readOnly.clear();
        if (fails) files.readOnly.insert("/container/backups");
        alerts.answers = {{.button = 1}};
        own.reset();
        dispatcher.runAll();
        EXPECT_EQ(resets, fails ? 0 : 1);
    }
}

struct PreferenceSyncTest : ::testing::Test {
    PreferenceSyncTest() { registerPreferenceDefaults(standard, shared, 7, false); }

    NotificationCenter center;
    SteppedDispatcher dispatcher;
    MemoryPreferences standardStore, sharedStore;
    ChangeAnnouncement changes{center, dispatcher};
    Preferences standard{standardStore, [this] { changes.announce(); }};
    Preferences shared{sharedStore};
    PreferenceSync sync{standard, &shared, center, dispatcher};
};

TEST_F(PreferenceSyncTest, CollectsWhatTravelsDefaultsIncludedAndNothingElse) {
    standard.set("ACEWordWrap", false);
    standard.set("DefaultAuthor", "");
    standard.set("ACEShowGutter", false);
    const preferencesRecord standardFields = {
        {"ACEWordWrap", 0},     {"ACEFontSize", 12},         {"UpdateOnLaunch", 0},
        {"ACEShowErrors", 0},   {"DefaultAuthor", ""},       {"DefaultNamespace", "tessaril7"},
        {"Awesomeness", 0},     {"ACEAutocomplete", 1},      {"WarnIfDisabled", 1},
        {"WarnReadOnly", 1},    {"ACEFont", "ui-monospace"}, {"ACETheme", "light"},
        {"showEditorTitle", 1}, {"editorStyle", "unified"}};
    preferencesRecord record;
    PreferenceSync(standard, nullptr, center, dispatcher).collectPreferences(record);
    EXPECT_EQ(record, standardFields);
    sync.collectPreferences(record);
    EXPECT_EQ(record.at("toggleShortcut"), preferencesRecord::mapped_type(1));
    EXPECT_EQ(record.size(), 15U);
    registerPreferenceDefaults(standard, shared, 7, true);
    EXPECT_EQ(standard.string("ACETheme"), "dark") << "as the desktop";
}

TEST_F(PreferenceSyncTest, AppliesWhatIsThereOnTheMainThreadThenAnnounces) {
    std::vector<std::string> themes;
    const auto subscription =
        center.observe(notifications::prefsChangedRemotely, [&](const notification&) {
            themes.push_back(standard.string("ACETheme"));
            EXPECT_FALSE(shared.boolean("toggleShortcut"));
        });
    CapturedLog log;
    sync.applyPreferences({{"WarnReadOnly", 0},
                           {"ACEFontSize", "12pt"},
                           {"DefaultNamespace", 5},
                           {"ACETheme", "nord"},
                           {"ACEShowGutter", 0},
                           {"unknown", 1},
                           {"toggleShortcut", 0}});
    EXPECT_EQ(log.take(), "Invalid type of a preference in the cloud: ACEFontSize\n"
                          "Invalid type of a preference in the cloud: DefaultNamespace\n");
    EXPECT_TRUE(standardStore.values.empty()) << "not before the main thread's turn";
    EXPECT_EQ(dispatcher.mainTasks.size(), 4U);
    dispatcher.runAll();
    EXPECT_EQ(standardStore.values,
              (decltype(standardStore.values){{"WarnReadOnly", false}, {"ACETheme", "nord"}}));
    EXPECT_EQ(themes, std::vector<std::string>{"nord"});

    PreferenceSync withoutShared(standard, nullptr, center, dispatcher);
    withoutShared.applyPreferences({{"toggleShortcut", 1}});
    dispatcher.runAll();
    EXPECT_EQ(sharedStore.values.at("toggleShortcut"), preferenceValue(false));
}

TEST_F(PreferenceSyncTest, SettingsInARowAreAnnouncedOnceAndLaterOnesAgain) {
    int announced = 0;
    const auto subscription =
        center.observe(notifications::preferencesDidChange, [&](const notification&) {
            // What an observer sets itself is announced anew.
            if (++announced == 1) standard.set("ACEFontSize", std::int64_t{13});
        });
    standard.set("ACETheme", "nord");
    standard.set("ACETheme", "blue");
    shared.set("InjectIframes", true);
    EXPECT_EQ(announced, 0);
    dispatcher.runAll();
    EXPECT_EQ(announced, 2);
}

TEST(PreferenceMenus, EveryPositionHasItsValueAndEveryValueAPositionThatCanBeChosen) {
    EXPECT_EQ(valueAt(themeMenu, 14), "nord");
    for (const int outside : {-1, 15, 99})
        EXPECT_EQ(valueAt(themeMenu, outside), "light");
    for (const valueMenu* menu : {&themeMenu, &fontMenu, &toolbarMenu}) {
        for (const menuEntry& entry : menu->entries) {
            const int position = positionOf(*menu, entry.value);
            EXPECT_EQ(valueAt(*menu, position), entry.value);
            EXPECT_FALSE(menu->entries[position].isSeparator()) << entry.value;
        }
        EXPECT_EQ(valueAt(*menu, positionOf(*menu, "unknown")), menu->otherValue);
    }
}

} // namespace
} // namespace tessaril
