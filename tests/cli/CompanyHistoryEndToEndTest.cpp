// kt41ctl with the company history on the tests' PostgreSQL server: two
// programs storing the same controller into it at once, a laptop's file
// pushed into it, and pulled back into an empty file.
#include "EndToEndFixture.h"
#include "Kt41ctlProcess.h"
#include "support/PostgresServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using Program = kt41::testing::Kt41ctlProcess;

class CompanyHistoryEndToEnd : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        server = kt41::testing::PostgresServer::Shared().NewDatabase();
    }

    std::vector<std::string> Archive(const std::string& store, const std::string& day,
                                     const std::string& port) const {
        return {"archive", "--port", port, "--address", "1",  "--from",
                day,       "--to",   day,  "--store",   store};
    }
    std::vector<std::string> Listing(const std::string& store) const {
        return {"history", "--store",  store,  "--serial", "12345",
                "--from",  DaysAgo(3), "--to", DaysAgo(2)};
    }
    // The record lines of a listing (a record starts with its date).
    static std::vector<std::string> RecordLines(const std::string& listing) {
        std::vector<std::string> lines;
        for (const std::string& line : Split(listing, "\n")) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::string server;
};

TEST_F(CompanyHistoryEndToEnd, WritersAtOnceThenAPushGiveOneHistoryAPullBringsItBack) {
    ASSERT_EQ(Kt41ctl({"history", "--init", server}), 0) << err;
    EXPECT_NE(out.find("создан (версия"), std::string::npos) << out;
    ASSERT_EQ(Kt41ctl({"history", "--init", server}), 0) << err;
    EXPECT_NE(out.find("ничего не изменено"), std::string::npos) << out;

    // Two programs read the same day of the same controller (two lines to
    // one controller's archive) into the server at once.
    std::vector<std::unique_ptr<kt41::sim::Controller>> controllers;
    std::vector<std::unique_ptr<kt41::sim::TcpServer>> lines;
    std::vector<std::unique_ptr<Program>> programs;
    for (int k = 0; k < 2; ++k) {
        kt41::sim::ControllerOptions options;
        options.WireTime = true;
        controllers.push_back(std::make_unique<kt41::sim::Controller>(options));
        lines.push_back(std::make_unique<kt41::sim::TcpServer>(*controllers.back()));
        programs.push_back(
            std::make_unique<Program>(Archive(server, DaysAgo(2), lines.back()->PortName())));
    }
    for (const auto& program : programs) {
        while (program->NextLine()) {
        }
        EXPECT_EQ(program->Wait(), 0) << program->Errors();
        EXPECT_EQ(program->Errors().find("не сохраняется"), std::string::npos) << program->Errors();
    }
    // The laptop read the day before and that day again into its own file.
    const std::string laptop = PathOf("laptop.sqlite");
    ASSERT_EQ(Kt41ctl(Archive(laptop, DaysAgo(3), tcp.PortName())), 0) << err;
    ASSERT_EQ(Kt41ctl(Archive(laptop, DaysAgo(2), tcp.PortName())), 0) << err;
    ASSERT_EQ(Kt41ctl(Listing(laptop)), 0) << err;
    const auto union_ = RecordLines(out);
    ASSERT_GT(union_.size(), 30u);

    ASSERT_EQ(Kt41ctl({"history", "--push", server, "--store", laptop}), 0) << err;
    EXPECT_NE(out.find("отправлено часов: 24 (приборов: 1)"), std::string::npos) << out;
    ASSERT_EQ(Kt41ctl({"history", "--push", server, "--store", laptop}), 0) << err;
    EXPECT_NE(out.find("отправлять нечего"), std::string::npos) << out;

    ASSERT_EQ(Kt41ctl(Listing(server)), 0) << err;
    EXPECT_EQ(RecordLines(out), union_) << "the union, each hour once";
    EXPECT_EQ(out.find("Пропуск"), std::string::npos) << out;
    ASSERT_EQ(Kt41ctl({"history", "--conflicts", "--store", server}), 0) << err;
    EXPECT_EQ(out, "");

    // Before a visit: the server's hours of the controller into an empty file.
    const std::string visit = PathOf("visit.sqlite");
    ASSERT_EQ(Kt41ctl({"history", "--pull", server, "--serial", "12345", "--store", visit}), 0)
        << err;
    EXPECT_NE(out.find("получено часов: 48"), std::string::npos) << out;
    ASSERT_EQ(Kt41ctl(Listing(visit)), 0) << err;
    EXPECT_EQ(RecordLines(out), union_);
}

TEST_F(CompanyHistoryEndToEnd, ServerFaultsEndTheCommandInRussian) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const kt41::testing::PostgresServer& pg = kt41::testing::PostgresServer::Shared();
    const std::string database = kt41::testing::PostgresServer::DatabaseOf(server);
    const Case cases[] = {
        {{"history", "--list", "--store", server}, 1, "ещё нет общего журнала"},
        {{"history", "--list", "--store", pg.Uri(database, "kt41_wrong")}, 1, "не принял"},
        {{"history", "--init", "postgresql://kt41:pw@localhost/x"}, 1, "~/.pgpass"},
        {{"history", "--push", "/tmp/file.sqlite"}, 2, "нужен адрес сервера"},
        {{"history", "--pull", server, "--store", server}, 2, "свой файл журнала"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kt41ctl(c.args), c.status) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

} // namespace
