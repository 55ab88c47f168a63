#pragma once
// The PostgreSQL database the tests of the shared store use: REDOUBT_TEST_POSTGRES names it (./check starts a
// throwaway one); empty when none was started. Each test takes a schema of its own in it.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/TempFolder.h"

inline std::string TestPostgresUrl() {
    const char* url = std::getenv("REDOUBT_TEST_POSTGRES");
    return url ? url : "";
}

// A fresh, empty schema in that database and the URL of a store in it; dropped with the holder.
struct PostgresSchema {
    std::string name, url;

    PostgresSchema() {
        static std::atomic<int> n{0};
        name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++n);
        Run("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name);
        std::string base = TestPostgresUrl();
        url = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name;
    }
    ~PostgresSchema() { Run("DROP SCHEMA IF EXISTS " + name + " CASCADE"); }

    /// Makes this schema's tables copies of `other`'s, rows and indexes included.
    void CopyFrom(const PostgresSchema& other, std::initializer_list<const char*> tables) {
        std::string sql;
        for (const char* t : tables)
            sql += "CREATE TABLE " + name + "." + t + " (LIKE " + other.name + "." + t + " INCLUDING ALL); INSERT INTO " +
                   name + "." + t + " SELECT * FROM " + other.name + "." + t + ";";
        Run(sql);
    }
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    /// Runs statements of SQL on the tests' database, as its owner.
    static void Run(const std::string& sql) {
        PGconn* c = PQconnectdb(TestPostgresUrl().c_str());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PGresult* r = PQexec(c, ("SET client_min_messages TO warning; " + sql).c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
    }
};

/// Runs tools/throwaway-postgres.sh on a cluster of a test's own in `dir` (start, stop, kill, resume, freeze,
/// thaw); what it printed (the URL, for start), or its complaint.
inline std::string ThrowawayCluster(const std::string& what, const std::filesystem::path& dir) {
    auto script = std::filesystem::path(__FILE__).parent_path() / "../../tools/throwaway-postgres.sh";
    std::string cmd = script.string() + " " + what + " " + dir.string() + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

/// A cluster of a test's own in a fresh folder, started at once (`url` is what the start printed: its URL, or
/// its complaint; `Started` tells which) and stopped and removed with its folder when it goes; `Run` kills or
/// resumes it, or freezes its processes where they stand and thaws them.
struct OwnCluster {
    TempFolder dir;
    std::filesystem::path folder = dir / "pg";
    std::string url;
    OwnCluster() {
        // The cluster's own user (when the tests run as root) reaches its folder through this one.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        url = ThrowawayCluster("start", folder);
    }
    ~OwnCluster() { ThrowawayCluster("stop", folder); }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;
    bool Started() const { return url.rfind("postgresql://", 0) == 0; }
    std::string Run(const std::string& what) const { return ThrowawayCluster(what, folder); }
};
