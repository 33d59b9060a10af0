#include "events/notification_names.h"
#include "support/event_loop.h"
#include "support/stand_in_machine.h"
#include "support/test.h"
#include "windows/preferences_window.h"

#include <QtWidgets>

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
    void open() {
        window.emplace(
            preferencesWindowParts{.center = application.notificationCenter(),
                                   .general = {.controls = application.preferenceControls(),
                                               .cloud = application.cloudSwitch(),
                                               .database = application.databaseCommands(),
                                               .removedStyles = removedStyles},
                                   .makePreview =
                                       [this](QWidget* parent) {
                                           preview = new QWidget(parent);
                                           preview->setAutoFillBackground(true);
                                           return preview;
                                       },
                                   .passwords = &keychain},
            nullptr);
        window->bringForward();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&*window));
    }
    void showPane(int pane) { window->findChild<QTabWidget*>()->setCurrentIndex(pane); }

    template <typename Control>
    Control& control(const char* key) {
        return *window->findChild<Control*>(key);
    }
    void click(const char* key) {
        auto& box = control<QCheckBox>(key);
        QTest::mouseClick(&box, Qt::LeftButton, {}, {8, box.height() / 2});
    }
    preferenceValue stored(const char* key) { return machine.standard.values.at(key); }

    StandInMachine machine;
    Application application{machine.surroundings()};
    removedStylesAccess removedStyles;
    KeychainOfTheTest keychain;
    QWidget* preview = nullptr;
    std::optional<PreferencesWindow> window;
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
    QTest::keyClick(&*window, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(control<QLineEdit>("DefaultAuthor").hasFocus());
    QTest::keyClicks(&control<QLineEdit>("DefaultAuthor"), "J");
    EXPECT_EQ(stored("DefaultAuthor"), preferenceValue("J")) << "the text was selected";
    QTest::keyClick(&*window, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(preview->isVisible());
    QTest::keyClick(&size, Qt::Key_Down);
    EXPECT_EQ(stored("ACEFontSize"), preferenceValue(std::int64_t{39}));
    QTest::keyClick(&control<QComboBox>("ACETheme"), Qt::Key_Down);
    EXPECT_EQ(stored("ACETheme"), preferenceValue("blue")) << "over the separator";
    showPane(2);
    click("InjectIframes");
    EXPECT_EQ(machine.shared.values.at("InjectIframes"), preferenceValue(true));
}

TEST_F(PreferencesWindowTest, FollowsOtherHandsButLeavesAnAddressThatIsBeingTyped) {
    open();
    showPane(2);
    auto& site = control<QLineEdit>("siteAddress");
    site.setFocus();
    site.selectAll();
    QTest::keyClicks(&site, "https://own.ex");
    application.preferenceSync().applyPreferences({{"ACETheme", "nord"}, {"toggleShortcut", 0}});
    application.preferences().set("ACEFontSize", std::int64_t{9});
    application.preferences().set("webSite", "https://other.example");
    machine.dispatcher.runAll();
    EXPECT_EQ(control<QComboBox>("ACETheme").currentText(), "Nord");
    EXPECT_FALSE(control<QCheckBox>("toggleShortcut").isChecked());
    EXPECT_EQ(control<QSpinBox>("ACEFontSize").value(), 9);
    EXPECT_EQ(control<QLineEdit>("webSite").text(), "https://other.example");
    EXPECT_FALSE(machine.standard.values.contains("siteAddress")) << "half an address";
    QTest::keyClicks(&site, "ample");
    QTest::keyClick(&site, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored("siteAddress"), preferenceValue("https://own.example"));
}

TEST_F(PreferencesWindowTest, ThePasswordOfTheRecordStoreGoesToTheKeychainAlone) {
    open();
    showPane(2);
    auto& address = control<QLineEdit>("recordStoreAddress");
    auto& password = control<QLineEdit>("recordStorePassword");
    const auto note = [&] { return control<QLabel>("recordStorePasswordNote").text(); };
    keychain.answer(true);
    EXPECT_FALSE(password.isEnabled()) << "there is no server";
    address.setFocus();
    QTest::keyClicks(&address, "postgresql://me:geheim@db.example/x?sslmode=require");
    QTest::keyClick(&address, Qt::Key_Return);
    EXPECT_EQ(stored("recordStoreAddress"),
              preferenceValue("postgresql://me@db.example/x?sslmode=require"));
    EXPECT_EQ(address.text(), "postgresql://me@db.example/x?sslmode=require");
    machine.dispatcher.runAll();
    ASSERT_TRUE(password.isEnabled());
    EXPECT_THAT(note().toStdString(), HasSubstr("taken out"));
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    const auto before = machine.standard.values;
    password.setFocus();
    QTest::keyClicks(&password, "secret");
    QTest::keyClick(&password, Qt::Key_Return);
    EXPECT_EQ(keychain.kept.at("postgresql://me@db.example/x"), "secret");
    EXPECT_EQ(password.text(), "");
    keychain.answer(false);
    EXPECT_EQ(note(), "The keychain did not take it.");
    EXPECT_EQ(machine.standard.values, before);
    window.reset();
    open();
    showPane(2);
    keychain.answer(false);
    EXPECT_FALSE(control<QLineEdit>("recordStorePassword").isEnabled());
    EXPECT_THAT(note().toStdString(), HasSubstr("~/.pgpass"));
}

TEST_F(PreferencesWindowTest, AnAddressThatCannotBeUsedStaysInItsFieldWithTheReasonBelow) {
    machine.standard.values = {{"recordStoreAddress", "postgresql://me@db.example/x"}};
    const auto before = machine.standard.values;
    open();
    showPane(2);
    auto& address = control<QLineEdit>("recordStoreAddress");
    const auto& password = control<QLineEdit>("recordStorePassword");
    const auto note = [&] {
        return control<QLabel>("recordStorePasswordNote").text().toStdString();
    };
    keychain.answer(true);
    EXPECT_TRUE(password.isEnabled());
    const auto enter = [&](const char* text) {
        address.setFocus();
        address.selectAll();
        QTest::keyClicks(&address, text);
        QTest::keyClick(&address, Qt::Key_Return);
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
    QTest::mouseClick(&control<QPushButton>("importButton"), Qt::LeftButton);
    auto* panel = window->findChild<QFileDialog*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Import Tessaril Database");
    emit panel->fileSelected("/in.sdb");
    EXPECT_EQ(control<QPushButton>("importButton").text(), "&Importing...");
    window.reset();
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
    open();
    const auto answerCloud = [this] {
        machine.recordServer.deliver();
        machine.dispatcher.runAll();
    };
    answerCloud();
    const auto cloudBox = [this]() -> QCheckBox& { return control<QCheckBox>("UseiCloud"); };
    EXPECT_FALSE(cloudBox().isEnabled() || cloudBox().isChecked() ||
                 cloudBox().toolTip().isEmpty());
    EXPECT_EQ(stored("UseiCloud"), preferenceValue(false));
    EXPECT_FALSE(control<QPushButton>("recoverButton").isEnabled());
    EXPECT_EQ(control<QPushButton>("recoverButton").toolTip(),
              "There are no removed styles to recover.");

    machine.records.status = accountStatus::available;
    removedStyles = {.hasStyles = [] { return true; }, .openPanel = [] {}};
    open();
    answerCloud();
    EXPECT_TRUE(cloudBox().isEnabled() && control<QPushButton>("recoverButton").isEnabled());
}

} // namespace
} // namespace tessaril
