#pragma once

#include "history/PostgresConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// The tests' PostgreSQL server (tests/support/postgres_server.sh): the one
// CTest started for the whole run (the file KT41_TEST_POSTGRES, the build's or
// the environment's, points at it), or, for a test program run by hand, one of
// its own, started at the first use and stopped when the program ends. A
// server that cannot start fails the test.

namespace kt41::testing {

class PostgresServer {
public:
    static PostgresServer& Shared() {
        static PostgresServer server;
        return server;
    }

    // The folder of its socket, and its TCP port on 127.0.0.1.
    const std::string& Folder() const { return folder_; }
    const std::string& Port() const { return port_; }

    // The URI of `database` as `user`, through the socket.
    std::string Uri(const std::string& database, const std::string& user = "kt41") const {
        return "postgresql://" + user + "@/" + database + "?host=" + folder_ + "&port=" + port_;
    }

    // A database of its own for a test, owned by kt41 and empty: its URI.
    std::string NewDatabase() {
        static std::atomic<int> count{0};
        const std::string name =
            "kt41_test_" + std::to_string(getpid()) + "_" + std::to_string(++count);
        Superuser().Execute("DROP DATABASE IF EXISTS " + name);
        Superuser().Execute("CREATE DATABASE " + name + " OWNER kt41");
        return Uri(name);
    }

    // A superuser's statement in `database`.
    void AsSuperuser(const std::string& database, const std::string& sql) {
        history::PostgresConnection(Uri(database, "postgres")).Execute(sql);
    }

    // Ends every connection of the tests' user to `database`, as a server
    // that goes away does.
    void DropConnections(const std::string& database) {
        Superuser().Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = $1 AND usename = 'kt41'",
                        history::PostgresParams() << database);
    }

    // The database a URI of Uri() names.
    static std::string DatabaseOf(const std::string& uri) {
        const std::size_t slash = uri.find("@/") + 2;
        return uri.substr(slash, uri.find('?') - slash);
    }

private:
    PostgresServer() {
        const char* shared = std::getenv("KT41_TEST_POSTGRES");
        std::string pointer = shared != nullptr ? shared : KT41_TEST_POSTGRES;
        if (!Running(pointer)) {
            // A server of this program's own.
            pointer = (std::filesystem::temp_directory_path() /
                       ("kt41-postgres-" + std::to_string(getpid()) + ".pointer"))
                          .string();
            if (std::system((Script() + " start " + pointer + " >&2").c_str()) != 0) {
                throw std::runtime_error("the tests' PostgreSQL server did not start");
            }
            own_ = pointer;
        }
        std::ifstream in(pointer);
        std::getline(in, folder_);
        std::ifstream(folder_ + "/port") >> port_;
        if (folder_.empty() || port_.empty()) {
            throw std::runtime_error("no PostgreSQL server at " + pointer);
        }
        setenv("PGPASSFILE", (folder_ + "/pgpass").c_str(), 1);
    }
    ~PostgresServer() {
        superuser_.reset();
        if (!own_.empty()) {
            const int ignored = std::system((Script() + " stop " + own_).c_str());
            (void)ignored;
        }
    }

    // Whether the pointer file names a folder with a server's socket.
    static bool Running(const std::string& pointer) {
        std::string folder;
        std::ifstream(pointer) >> folder;
        std::string port;
        std::ifstream(folder + "/port") >> port;
        return !port.empty() && std::filesystem::exists(folder + "/.s.PGSQL." + port);
    }

    static std::string Script() { return KT41_SOURCE_DIR "/tests/support/postgres_server.sh"; }

    history::PostgresConnection& Superuser() {
        if (!superuser_) {
            superuser_ = std::make_unique<history::PostgresConnection>(Uri("postgres", "postgres"));
        }
        return *superuser_;
    }

    std::string folder_;
    std::string port_;
    std::string own_;
    std::unique_ptr<history::PostgresConnection> superuser_;
};

} // namespace kt41::testing
