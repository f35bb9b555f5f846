// Where the add-in's updates are published, which addresses the updater
// may fetch from, and the release the feed offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::update {

// The update feed of this platform: the product's production web origin,
// "/downloads/pptx-addin/" and "latest-macos-aarch64.json".
std::string feed_url();

// The address's host in lower case, or why it is refused: updates come over
// HTTPS only (plain HTTP to this machine's loopback alone), never with
// credentials in the address.
plv_base::Result<std::string, std::string> allowed_host(std::string_view url);

// The feed's entry for one kind of installation, after its checks.
struct Offer {
  std::string version;
  std::string url;
  std::string sha256;     // 64 lower-case hexadecimal digits
  std::string signature;  // base64 of a minisign signature file; empty when none
  std::optional<std::string> min_version;

  friend bool operator==(const Offer&, const Offer&) = default;
};

// The offer of a feed document for a per-user or per-machine installation.
plv_base::Result<Offer, std::string> parse_feed(std::string_view text, bool per_machine,
                                                std::string_view key, std::uint64_t now);

// The maker's signing identity: its legal name and Apple team, which every
// package and program of an update must be signed by.
inline constexpr std::string_view kMakerName = "Plotvane Labs Ltd";
inline constexpr std::string_view kTeamId = "P7V4N3L4B5";

struct Root;

// What a fetch leaves: a message that nothing is to be installed, or the
// offer with its downloaded file, which passed the check step.
struct Fetched {
  std::string message;
  std::optional<Offer> offer;
  std::string file;
};

using Check = std::function<plv_base::Status(const std::string& path, const Offer& offer)>;

plv_base::Result<Fetched, std::string> fetch(std::string_view url, bool per_machine,
                                             std::string_view current, const Root* store,
                                             std::string_view key,
                                             const std::filesystem::path& work_dir,
                                             const Check& check);
// The file at `url` into `dest` through curl: HTTPS redirects only, at most
// `max_bytes` (200 MiB) in 120 seconds, the bound held as the bytes arrive
// whether or not the server said how many would come; `dest` is written only
// once the whole file is there.
inline constexpr std::size_t kMaxDownload = 209715200;
plv_base::Status download(std::string_view url, const std::filesystem::path& dest,
                          std::size_t max_bytes = kMaxDownload);
// The feed at `url`, fetched as `download` fetches, but with its own bound
// of 1 MiB.
plv_base::Result<std::string, std::string> download_feed(std::string_view url);
// The file's SHA-256 and minisign signature against the offer.
plv_base::Status verify(std::string_view data, const Offer& offer, std::string_view key);
// The installer package is the maker's, signed and notarised.
plv_base::Status package_identity(const std::filesystem::path& pkg);
// Every program of an unpacked release is signed with the maker's
// Developer ID Application identity.
plv_base::Status code_signed(const std::filesystem::path& unpacked);
// Seconds since 1970; 0 before it.
std::uint64_t now_seconds();
// The on-demand check of the Settings window: what the feed offers for a
// machine-wide installation, left in the window's two shared values.
void check_now();

}  // namespace plv_pptx_mac_helper::update
