// A machine for unit tests: a virtual clock that moves only while the program waits, keys typed
// by the test, and a record of the host calls; the program's state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "src/program.h"

namespace testsupport {

class TestHost : public pc::Host {
  public:
    uint64_t Now() override { return now; }
    void WaitUntil(uint64_t time) override { now = std::max(now, time); }
    void WaitForKey(pc::Machine& m) override {
        ASSERT_FALSE(pendingKeys.empty()) << "the program waits for a key nobody types";
        now += pc::kFrameTicks;
        m.TypeKey(pendingKeys.front());
        pendingKeys.erase(pendingKeys.begin());
    }
    void ModeChanged(pc::Machine&, bool graphics) override { modeChanges.push_back(graphics); }
    void RetraceStarted(pc::Machine&, uint64_t n) override { retraces.push_back({n, now}); }

    struct Retrace {
        uint64_t n, time;
    };
    uint64_t now = 0;
    std::vector<pc::Keystroke> pendingKeys;  // typed one by one when the program waits
    std::vector<bool> modeChanges;
    std::vector<Retrace> retraces;
};

// Installs a fresh machine for each test, and the program's globals as a fresh process has
// them; `config` and `drive` may be changed before calling Start().
class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qv7::ResetProgram();
        Start();
    }
    void TearDown() override {
        pc::Install(nullptr);
        qv7::ResetProgram();
        if (log) std::fclose(log);
        std::free(logBuffer);
    }
    void Start(pc::MachineConfig config = {}) {
        pc::Install(nullptr);
        host = std::make_unique<TestHost>();
        machine = drive ? std::make_unique<pc::Machine>(std::move(config), *host, *drive)
                        : std::make_unique<pc::Machine>(std::move(config), *host);
        pc::Install(machine.get());
    }
    // Starts the machine with a log kept in memory; LogText() gives what it holds so far.
    void StartLogged(pc::MachineConfig config = {}) {
        log = open_memstream(&logBuffer, &logSize);
        config.log = log;
        Start(std::move(config));
    }
    std::string LogText() {
        std::fflush(log);
        return std::string(logBuffer, logSize);
    }

    pc::Drive* drive = nullptr;  // where DOS finds files; null: the current directory
    std::unique_ptr<TestHost> host;
    std::unique_ptr<pc::Machine> machine;
    FILE* log = nullptr;
    char* logBuffer = nullptr;
    size_t logSize = 0;
};

}  // namespace testsupport
