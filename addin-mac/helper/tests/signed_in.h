// A helper process signed in as the stand-in account service's user: a
// private state folder naming the stand-in as the service, a private session
// store holding the user's session, and the helper's standard error caught.
// Everything is undone at the end, after any background fetch has finished.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "addin-mac/helper/tests/fake_account.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"

namespace fake_account {

struct SignedInWorld {
  std::filesystem::path root;
  Service service;
  std::ostringstream err;
  std::streambuf* old_err = nullptr;

  SignedInWorld(const std::string& tag, std::string_view boot) {
    namespace ha = plv_pptx_mac_helper::auth;
    root = std::filesystem::temp_directory_path() / (tag + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "state");
    ::setenv("PLV_STATE_DIR", (root / "state").c_str(), 1);
    std::ofstream(root / "state" / "pptx-mac-addin.json")
        << "{\"backend\":\"" << service.base() << "\"}";
    ha::keychain::install(ha::keychain::file_store((root / "keys").string()));
    EXPECT_EQ(plv_base::error_of(ha::keychain::write(
                  ha::account(),
                  plv_pptx_ui::auth::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
              std::nullopt);
    ha::set_phase(plv_pptx_ui::auth::SignedIn{"Ann", "ann@example.com"});
    service.set_boot(plv_json::must_parse(boot));
    old_err = std::cerr.rdbuf(err.rdbuf());
  }
  ~SignedInWorld() {
    namespace ha = plv_pptx_mac_helper::auth;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (plv_pptx_mac_helper::boot::fetching() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plv_pptx_mac_helper::boot::forget("ann@example.com");
    ha::set_phase(plv_pptx_ui::auth::SignedOut{});
    std::cerr.rdbuf(old_err);
    ::unsetenv("PLV_STATE_DIR");
    ha::keychain::install(ha::keychain::file_store((root / "keys-after").string()));
    std::filesystem::remove_all(root);
  }
  SignedInWorld(const SignedInWorld&) = delete;
  SignedInWorld& operator=(const SignedInWorld&) = delete;
};

}  // namespace fake_account
