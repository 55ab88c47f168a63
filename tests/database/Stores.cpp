// Every store keeps the same promises: the tests of DatabaseTest run on the embedded file and on PostgreSQL.
#include "database/DatabaseFixture.h"

INSTANTIATE_TEST_SUITE_P(Stores, DatabaseTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
