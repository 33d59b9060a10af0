#include "events/notification_names.h"
#include "support/stand_in_machine.h"
#include "support/test.h"
#include "support/user.h"
#include "windows/other_windows.h"

namespace tessaril {
namespace {

struct KeychainOfTheTest : PasswordStore {
    void askAvailable(std::function<void(bool)> answer) override { answers.push_back(answer); }
    void keep(const std::string& account, const std::string& password,
              std::function<void(bool)> answer) override {
        kept[account] = password;
        answers.push_back(answer);
    }
    void answer(bool value) { std::exchange(answers, {}).back()(value); }

    std::vector<std::function<void(bool)>> answers;
    std::map<std::string, std::string> kept;
};

struct PreferencesWindowTest : ::testing::Test {
    PreferencesWindowTest() { others.setPasswords(keychain); }

    /// A new one.
    void open(int pane = 0) {
        if (window) window->close();
        others.openPreferences(main);
        ASSERT_TRUE(eventually([this] { return (window = QApplication::activeWindow()); }));
        window->findChild<QTabWidget*>()->setCurrentIndex(pane);
    }
    template <typename Control>
    Control& control(const char* key) {
        return partOf<Control>(*window, key);
    }
    void click(const char* key) {
        auto& box = control<QCheckBox>(key);
        QTest::mouseClick(&box, Qt::LeftButton, {}, {8, box.height() / 2});
    }
    preferenceValue stored(const char* key) { return machine.standard.values.at(key); }

    StandInMachine machine;
    Application application{machine.surroundings()};
    KeychainOfTheTest keychain;
    OtherWindows others{application, [](QWidget*) { return shownWebView(); }, "/none"};
    QWidget main;
    QPointer<QWidget> window;
};

TEST_F(PreferencesWindowTest, ShowsWhatIsStoredAndStoresOnlyWhatTheUserTouches) {
    machine.standard.values = {{"ACEFontSize", std::int64_t{40}}, {"ACETheme", "from elsewhere"}};
    const auto before = machine.standard.values;
    open();
    auto& size = control<QSpinBox>("ACEFontSize");
    EXPECT_EQ(size.value(), 40);
    EXPECT_EQ(control<QComboBox>("ACETheme").currentText(), "Light");
    EXPECT_TRUE(control<QCheckBox>("WarnReadOnly").isChecked());
    application.notificationCenter().post(notifications::prefsChangedRemotely);
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        field->setFocus();
        field->clearFocus();
    }
    EXPECT_EQ(machine.standard.values, before);
    EXPECT_TRUE(machine.shared.values.empty());

    click("WarnReadOnly");
    EXPECT_EQ(stored("WarnReadOnly"), preferenceValue(false));
    press("Alt+U 'J'");
    EXPECT_EQ(stored("DefaultAuthor"), preferenceValue("J")) << "the text was selected";
    press("Alt+E");
    EXPECT_TRUE(size.isVisible());
    pressIn(size, "Down");
    EXPECT_EQ(stored("ACEFontSize"), preferenceValue(std::int64_t{39}));
    pressIn(control<QComboBox>("ACETheme"), "Down");
    EXPECT_EQ(stored("ACETheme"), preferenceValue("blue")) << "over the separator";
    open(2);
    click("InjectIframes");
    EXPECT_EQ(machine.shared.values.at("InjectIframes"), preferenceValue(true));
}

TEST_F(PreferencesWindowTest, FollowsOtherHandsButLeavesAnAddressThatIsBeingTyped) {
    open(2);
    auto& site = control<QLineEdit>("siteAddress");
    pressIn(site, "Ctrl+A 'https://own.ex'");
    application.preferenceSync().applyPreferences({{"ACETheme", "nord"}, {"toggleShortcut", 0}});
    application.preferences().set("ACEFontSize", std::int64_t{9});
    application.preferences().set("webSite", "https://other.example");
    machine.dispatcher.runAll();
    EXPECT_EQ(control<QComboBox>("ACETheme").currentText(), "Nord");
    EXPECT_FALSE(control<QCheckBox>("toggleShortcut").isChecked());
    EXPECT_EQ(control<QSpinBox>("ACEFontSize").value(), 9);
    EXPECT_EQ(control<QLineEdit>("webSite").text(), "https://other.example");
    EXPECT_FALSE(machine.standard.values.contains("siteAddress")) << "half an address";
    press("'ample' Esc");
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(stored("siteAddress"), preferenceValue("https://own.example"));
}

TEST_F(PreferencesWindowTest, ThePasswordOfTheRecordStoreGoesToTheKeychainAlone) {
    open(2);
    auto& address = control<QLineEdit>("recordStoreAddress");
    auto& password = control<QLineEdit>("recordStorePassword");
    const auto note = [&] { return control<QLabel>("recordStorePasswordNote").text(); };
    keychain.answer(true);
    EXPECT_FALSE(password.isEnabled()) << "there is no server";
    pressIn(address, "'postgresql://me:geheim@db.example/x?sslmode=require' Return");
    const std::string kept = "postgresql://me@db.example/x?sslmode=require";
    EXPECT_EQ(stored("recordStoreAddress"), preferenceValue(kept));
    EXPECT_EQ(address.text().toStdString(), kept);
    machine.dispatcher.runAll();
    ASSERT_TRUE(password.isEnabled());
    EXPECT_THAT(note().toStdString(), HasSubstr("taken out"));
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    const auto before = machine.standard.values;
    pressIn(password, "'secret' Return");
    EXPECT_EQ(keychain.kept.at("postgresql://me@db.example/x"), "secret");
    EXPECT_EQ(password.text(), "");
    keychain.answer(false);
    EXPECT_EQ(note(), "The keychain did not take it.");
    EXPECT_EQ(machine.standard.values, before);
    open(2);
    keychain.answer(false);
    EXPECT_FALSE(control<QLineEdit>("recordStorePassword").isEnabled());
    EXPECT_THAT(note().toStdString(), HasSubstr("~/.pgpass"));
}

TEST_F(PreferencesWindowTest, AnAddressThatCannotBeUsedStaysInItsFieldWithTheReasonBelow) {
    machine.standard.values = {{"recordStoreAddress", "postgresql://me@db.example/x"}};
    const auto before = machine.standard.values;
    open(2);
    auto& address = control<QLineEdit>("recordStoreAddress");
    const auto& password = control<QLineEdit>("recordStorePassword");
    const auto note = [&] {
        return control<QLabel>("recordStorePasswordNote").text().toStdString();
    };
    keychain.answer(true);
    EXPECT_TRUE(password.isEnabled());
    const auto enter = [&](const QString& text) {
        address.selectAll();
        pressIn(address, "'" + text + "' Return");
        machine.dispatcher.runAll();
    };
    enter("styles.db");
    EXPECT_THAT(note(), HasSubstr("not understood"));
    EXPECT_FALSE(password.isEnabled()) << "it would be another's";
    EXPECT_EQ(address.text(), "styles.db");
    enter("postgresql://me:geheim@db.example:port/x");
    EXPECT_THAT(note(), HasSubstr("hold a password"));
    EXPECT_EQ(address.text(), "postgresql://me:geheim@db.example:port/x");
    EXPECT_EQ(machine.standard.values, before);
    while (address.isUndoAvailable())
        address.undo();
    pressIn(address, "Return");
    EXPECT_FALSE(address.isModified());
    EXPECT_THAT(note(), HasSubstr("keychain"));
    enter("postgresql://me@db.example:1/x");
    EXPECT_EQ(stored("recordStoreAddress"), preferenceValue("postgresql://me@db.example:1/x"));
    EXPECT_TRUE(password.isEnabled());
    // Written into the file by hand.
    application.preferences().set("recordStoreAddress", "~/styles.db");
    machine.dispatcher.runAll();
    EXPECT_THAT(note(), HasSubstr("not understood"));
}

TEST_F(PreferencesWindowTest, TheKeyboardAndScreenReadersReachEveryControlByItsOwnName) {
    open();
    auto* tabs = window->findChild<QTabWidget*>();
    for (int pane = 0; pane < tabs->count(); ++pane) {
        std::multiset<QString> letters;
        const auto addLetterOf = [&](const QString& text) {
            const QString letter = QKeySequence::mnemonic(text).toString();
            if (!letter.isEmpty()) letters.insert(letter);
        };
        for (int tab = 0; tab < tabs->count(); ++tab)
            addLetterOf(tabs->tabText(tab));
        for (const QLabel* label : tabs->widget(pane)->findChildren<QLabel*>())
            addLetterOf(label->text());
        for (const QAbstractButton* button : tabs->widget(pane)->findChildren<QAbstractButton*>())
            addLetterOf(button->text());
        for (const QString& letter : letters)
            EXPECT_EQ(letters.count(letter), 1U) << pane << " " << letter.toStdString();
        for (QWidget* each : tabs->widget(pane)->findChildren<QWidget*>()) {
            if (!(each->focusPolicy() & Qt::TabFocus) || each->focusProxy()) continue;
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(each);
            EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty())
                << each->objectName().toStdString();
        }
    }
}

TEST_F(PreferencesWindowTest, ClosingDuringAnImportLeavesItToTheNextWindow) {
    open();
    clickOn(control<QPushButton>("importButton"));
    auto* panel = window->findChild<QFileDialog*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Import Tessaril Database");
    emit panel->fileSelected("/in.sdb");
    EXPECT_EQ(control<QPushButton>("importButton").text(), "&Importing...");
    open();
    for (const char* button : {"importButton", "exportButton", "resetButton"})
        EXPECT_FALSE(control<QPushButton>(button).isEnabled()) << button;
    machine.dispatcher.runAll();
    EXPECT_EQ(control<QPushButton>("importButton").text(), "&Import Style DB");
    EXPECT_TRUE(control<QPushButton>("resetButton").isEnabled());
}

TEST_F(PreferencesWindowTest, SaysWhyCloudAndRecoveryCannotBeUsedUntilTheyCan) {
    machine.records.status = accountStatus::notAvailable;
    application.preferences().set("UseiCloud", true);
    for (const bool isAvailable : {false, true}) {
        if (isAvailable) machine.records.status = accountStatus::available;
        open();
        machine.recordServer.deliver();
        machine.dispatcher.runAll();
        const auto& box = control<QCheckBox>("UseiCloud");
        EXPECT_EQ(box.isEnabled(), isAvailable);
        EXPECT_EQ(box.toolTip().isEmpty(), isAvailable);
        EXPECT_FALSE(box.isChecked());
        EXPECT_EQ(stored("UseiCloud"), preferenceValue(false));
    }
    EXPECT_EQ(control<QPushButton>("recoverButton").toolTip(),
              "There are no removed styles to recover.");
}

} // namespace
} // namespace tessaril
