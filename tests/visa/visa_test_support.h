// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Shared by the VISA library's tests: a resource-manager session per test, test devices that are
// unregistered again, and a private simulated system.

#include <rxvisa/testdevice.h>
#include <visa.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace visa_test {

// A file under the test's temporary directory, removed at the end.
class TempFile {
  public:
    explicit TempFile(const std::string& name)
        : path_(std::filesystem::path(::testing::TempDir()) /
                (std::to_string(::getpid()) + "-" + name)) {}
    TempFile(const std::string& name, const std::string& content) : TempFile(name) {
        write(content);
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    void write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// Each test gets the built-in simulated system (or the one it describes) with fresh devices, a
// resource manager, and test devices that vanish with it.
class VisaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("RXVISA_TRACE");
        ::unsetenv("RXVISA_SYSTEM");
        ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    }

    void TearDown() override {
        if (rm != VI_NULL) viClose(rm);
        for (const auto& name : registered_) rxvisa::unregisterTestDevice(name);
        ::unsetenv("RXVISA_SYSTEM");
        ::unsetenv("RXVISA_TRACE");
    }

    // Replaces the system by one described in a file.
    void useSystem(const std::string& description) {
        system_ = std::make_unique<TempFile>("system.txt", description);
        ::setenv("RXVISA_SYSTEM", system_->path().c_str(), 1);
        ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    }

    std::shared_ptr<rxvisa::TestDevice> addDevice(const std::string& name,
                                                  rxvisa::TestDeviceIdentity id = {}) {
        auto device = std::make_shared<rxvisa::TestDevice>(std::move(id));
        EXPECT_EQ(rxvisa::registerTestDevice(name, device), VI_SUCCESS) << name;
        registered_.push_back(name);
        return device;
    }

    ViSession open(const std::string& name) {
        ViSession vi = VI_NULL;
        EXPECT_EQ(viOpen(rm, name.c_str(), VI_NULL, VI_NULL, &vi), VI_SUCCESS) << name;
        return vi;
    }

    // A session to a fresh test device, with a short time-out so that waits end quickly.
    ViSession openTestDevice(std::shared_ptr<rxvisa::TestDevice>& device,
                             const std::string& name = "VXI0::7::INSTR") {
        device = addDevice(name);
        ViSession vi = open(name);
        EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
        return vi;
    }

    ViSession rm = VI_NULL;

  private:
    std::vector<std::string> registered_;
    std::unique_ptr<TempFile> system_;
};

// A test on one session to a fresh test device (VisaTest::openTestDevice).
class TestDeviceTest : public VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        vi = openTestDevice(dev);
    }
    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
};

inline std::vector<std::string> findAll(ViSession rm, const std::string& expression,
                                        ViStatus* status = nullptr) {
    std::vector<std::string> names;
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    ViStatus s = viFindRsrc(rm, expression.c_str(), &list, &count, desc);
    if (status) *status = s;
    if (s < 0) return names;
    names.push_back(desc);
    for (ViUInt32 i = 1; i < count; ++i) {
        if (viFindNext(list, desc) < 0) break;
        names.push_back(desc);
    }
    viClose(list);
    return names;
}

inline std::string readAll(ViSession vi, ViStatus* status = nullptr) {
    char buf[512];
    ViUInt32 got = 0;
    ViStatus s = viRead(vi, reinterpret_cast<ViPBuf>(buf), sizeof buf, &got);
    if (status) *status = s;
    return std::string(buf, got);
}

inline ViStatus writeText(ViSession vi, const std::string& text, ViUInt32* written = nullptr) {
    ViUInt32 n = 0;
    ViStatus s = viWrite(vi, reinterpret_cast<ViConstBuf>(text.data()),
                         static_cast<ViUInt32>(text.size()), &n);
    if (written) *written = n;
    return s;
}

}  // namespace visa_test
