#pragma once

// A place in the registry of its own for each test, removed afterwards, so that
// tests can run in parallel: a private store folder in the native build, a
// unique key under HKEY_CURRENT_USER in the Windows build.

#include "tests/support/temp_folder.h"
#include "util/registry.h"

#include <string>

class TRegistrySandbox {
  public:
    TRegistrySandbox();
    ~TRegistrySandbox();
    TRegistrySandbox(const TRegistrySandbox&) = delete;
    TRegistrySandbox& operator=(const TRegistrySandbox&) = delete;

    // The key under which the test works; it does not exist yet.
    const std::string& Key() const { return BaseKey; }

    // Writes a binary (REG_BINARY) value, a type the registry layer does not write.
    void PutBinaryValue(TRootKey root, const std::string& key, const std::string& name);

  private:
    TempFolder Folder; // the native store's files
    std::string BaseKey;
};
