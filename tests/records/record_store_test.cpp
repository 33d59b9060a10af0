#include "support/captured_log.h"
#include "support/record_store_suite.h"
#include "support/sql_records.h"

#include <future>

namespace tessaril::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, RecordStoreSuite, SqliteRecords);
INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, RecordStoreSuite, PostgresRecords);

/// What both engines do beyond what every record store does.
template <typename Server>
class SqlRecords : public RecordStoreSuite<Server> {};

using BothEngines = ::testing::Types<SqliteRecords, PostgresRecords>;
TYPED_TEST_SUITE(SqlRecords, BothEngines);

TYPED_TEST(SqlRecords, ADocumentOf30MegabytesArrivesWhole) {
    auto bytes = std::make_shared<std::string>();
    for (std::size_t i = 0; bytes->size() < (std::size_t{30} << 20); ++i)
        *bytes += "style " + std::to_string(i * i) + '\0' + '\xFF';
    cloudRecord document{.id = this->database, .file = bytes};
    EXPECT_FALSE(this->save(this->machine(), document));
    const recordFetch stored = this->fetch(this->machine(), {this->database});
    EXPECT_TRUE(stored.records && *stored.records->at(this->database).file == *bytes);
}

TYPED_TEST(SqlRecords, AChangeBetweenTheFetchAndTheSubscriptionIsToldOf) {
    auto& first = this->machine();
    auto& second = this->machine();
    EXPECT_TRUE(this->fetch(second, {this->database}).records);
    cloudRecord document{.id = this->database};
    EXPECT_FALSE(this->save(first, document));
    EXPECT_FALSE(this->subscribe(second, this->database.type));
    EXPECT_TRUE(this->hears(second, 1));
}

TYPED_TEST(SqlRecords, FinishAnswersEverybodyOnceAndEndsAllCalls) {
    auto& first = this->machine();
    auto& second = this->machine();
    EXPECT_FALSE(this->subscribe(second, this->database.type));
    int answers = 0;
    for (int i = 0; i < 20; ++i)
        second.store->fetchRecords({this->database}, [&](const recordFetch& fetched) {
            EXPECT_TRUE(fetched.records ||
                        this->codeOf(fetched.error) == recordErrorCode::unreachable);
            ++answers;
            // What is begun while it finishes is answered as well.
            if (answers == 20)
                second.store->fetchRecords({}, [&](const recordFetch&) { ++answers; });
        });
    second.store->finish();
    EXPECT_EQ(answers, 21);
    cloudRecord document{.id = this->database};
    EXPECT_FALSE(this->save(first, document));
    second.store->finish();
    second.store->fetchRecords({}, [&](const recordFetch&) { ++answers; });
    EXPECT_EQ(answers, 21);
}

TYPED_TEST(SqlRecords, FollowsAnAddressThatChanges) {
    TypeParam other;
    std::mutex mutex;
    std::string address = "nowhere";
    auto& machine = this->machine();
    machine.store->finish();
    machine.store = std::make_unique<SqlRecordStore>(
        sqlRecordStoreParts{.address =
                                [&] {
                                    const std::lock_guard lock(mutex);
                                    return address;
                                },
                            .passwords = passwordOf,
                            .operationTime = generousTime});
    machine.store->setChangeHandler([&] { this->arrivals.note([&] { ++machine.changes; }); });
    const auto goTo = [&](const std::string& there) {
        const std::lock_guard lock(mutex);
        address = there;
    };
    EXPECT_EQ(this->status(machine), accountStatus::notAvailable);
    EXPECT_EQ(this->codeOf(this->fetch(machine, {}).error), recordErrorCode::notAuthenticated);
    goTo(this->server.address());
    EXPECT_EQ(this->status(machine), accountStatus::available);
    EXPECT_FALSE(this->subscribe(machine, this->database.type));
    cloudRecord document{.id = this->database};
    EXPECT_FALSE(this->save(machine, document));

    goTo(other.address());
    const recordFetch there = this->fetch(machine, {this->database});
    EXPECT_TRUE(there.records && there.records->empty());
    EXPECT_FALSE(this->subscribe(machine, this->database.type));
    auto& stillThere = this->machine();
    EXPECT_FALSE(this->subscribe(stillThere, this->database.type));
    EXPECT_FALSE(this->save(this->machine(), document)) << "on the first server";
    EXPECT_TRUE(this->hears(stillThere, 1));
    const recordFetch still = this->fetch(machine, {this->database});
    EXPECT_TRUE(still.records && still.records->empty());
    const auto neighbour = other.client();
    EXPECT_FALSE(this->template answerOf<recordSave>([&](auto answer) {
                         neighbour->saveRecord({.id = this->database}, answer);
                     })
                     .error);
    EXPECT_TRUE(this->hears(machine, 1));
    EXPECT_EQ(machine.changes, 1) << "the first account's changes are nobody's here";
    neighbour->finish();
    machine.store->finish();
}

TEST(SqlRecordStore, NeverUsesAnAddressWithAPassword) {
    CapturedLog log;
    const auto store = sqlClient("postgresql://me:geheim@127.0.0.1:1/x");
    std::promise<accountStatus> answered;
    store->askAccountStatus([&](accountStatus answer) { answered.set_value(answer); });
    EXPECT_EQ(answered.get_future().get(), accountStatus::notAvailable);
    store->finish();
    const std::string told = log.take();
    EXPECT_THAT(told, HasSubstr("password"));
    EXPECT_THAT(told, Not(HasSubstr("geheim")));
}

} // namespace
} // namespace tessaril::testing
