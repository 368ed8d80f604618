#pragma once

// The kt41ctl program started as a child process: its standard output read
// line by line as it prints, its standard error kept in a file, and the
// process at hand for a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kt41::testing {

class Kt41ctlProcess {
public:
    explicit Kt41ctlProcess(const std::vector<std::string>& args) {
        static int made = 0;
        errFile_ = (std::filesystem::temp_directory_path() /
                    ("kt41ctl_err_" + std::to_string(getpid()) + "_" + std::to_string(++made)))
                       .string();
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        std::vector<std::string> all{KT41CTL_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&files, out[0]);
        posix_spawn_file_actions_addclose(&files, out[1]);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~Kt41ctlProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        std::fclose(out_);
        std::filesystem::remove(errFile_);
    }
    Kt41ctlProcess(const Kt41ctlProcess&) = delete;
    Kt41ctlProcess& operator=(const Kt41ctlProcess&) = delete;

    // The next line printed, newline included, as soon as it is printed;
    // none once the program has closed its output.
    std::optional<std::string> NextLine() {
        std::string line;
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            line += char(c);
            if (c == '\n') {
                return line;
            }
        }
        return std::nullopt;
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status, or the signal that ended it negated.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // What it wrote on standard error so far.
    std::string Errors() const {
        std::ifstream in(errFile_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    std::string errFile_;
};

} // namespace kt41::testing
