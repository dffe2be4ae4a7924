#pragma once

#include "datasync/support/device.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace test {

/// One device with an account. Other devices and restarts share its service.
class ClientFixture : public testing::Test {
protected:
    ClientFixture() { start(); }

    void start(const char* home = "first", Device::Account account = Device::Account::Member) {
        device.reset();
        device.emplace(folder / home, folder / "service.json", account);
    }

    StandInService& service() { return device->service; }

    TempFolder folder;
    std::optional<Device> device;
};

} // namespace test
