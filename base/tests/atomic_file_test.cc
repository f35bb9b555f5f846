#include "plv_base/atomic_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace af = plv_base::atomic_file;

struct Folder {
  fs::path dir;
  Folder() {
    std::string t = (fs::temp_directory_path() / "plv-atomic-XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
};

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicFile, WritesNewAndReplacesKeepingTheMode) {
  Folder f;
  const std::string path = f.at("a.txt");
  ASSERT_TRUE(af::write(path, "one").ok());
  EXPECT_EQ(read(path), "one");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(af::write(path, std::string(100000, 'x')).ok());
  EXPECT_EQ(read(path), std::string(100000, 'x'));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(f.dir), 1u);  // no temporary left
}

// New files take the mode under the process's umask, and writes on several threads at
// once leave that umask as it was: a write that read it by setting it let another thread
// read the zero mask it set for a moment and keep it, so every file and folder the process
// made afterwards, in any part of it, was writable by everyone.
TEST(AtomicFile, WritesOnManyThreadsLeaveTheUmaskAndMaskTheirFiles) {
  Folder f;
  const mode_t before = ::umask(027);
  constexpr int kThreads = 8, kFiles = 300;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&f, t] {
      for (int i = 0; i < kFiles; ++i) {
        const std::string path = f.at(std::to_string(t) + "-" + std::to_string(i));
        EXPECT_TRUE(af::write(path, "x").ok()) << path;
        EXPECT_TRUE(af::write(path, "y", {.keep_mode = false}).ok()) << path;
      }
    });
  for (auto& w : writers) w.join();
  const mode_t after = ::umask(before);
  EXPECT_EQ(after, 027u);
  std::size_t open_to_others = 0;
  for (const auto& e : fs::directory_iterator(f.dir)) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    if ((st.st_mode & 07777) != 0640) ++open_to_others;
  }
  EXPECT_EQ(open_to_others, 0u);
  EXPECT_EQ(entries(f.dir), static_cast<std::size_t>(kThreads * kFiles));
}

// A stream lands its pieces in order on commit; until then, and when it is
// dropped without one, the old file stays and no temporary is left.
TEST(AtomicFile, AStreamReplacesTheFileOnlyOnCommit) {
  Folder f;
  const std::string path = f.at("s.txt");
  put(path, "old");
  {
    auto stream = af::Stream::open(path);
    ASSERT_TRUE(stream.ok());
    ASSERT_TRUE(stream->append("dropped").ok());
    EXPECT_EQ(read(path), "old");
  }
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(entries(f.dir), 1u);

  auto stream = af::Stream::open(path);
  ASSERT_TRUE(stream.ok());
  const std::string big(300000, 'y');
  for (std::string_view piece : {std::string_view("one "), std::string_view(big),
                                 std::string_view(""), std::string_view(" two")}) {
    ASSERT_TRUE(stream->append(piece).ok());
  }
  ASSERT_TRUE(stream->flush().ok());
  EXPECT_EQ(read(path), "old");
  ASSERT_TRUE(stream->commit().ok());
  EXPECT_EQ(read(path), "one " + big + " two");
  EXPECT_EQ(entries(f.dir), 1u);
  // A committed stream takes nothing more.
  EXPECT_EQ(stream->append("late").error(), path + ": " + std::strerror(EBADF));
  EXPECT_EQ(read(path), "one " + big + " two");
}

TEST(AtomicFile, AStreamThatCannotBeOpenedSaysWhy) {
  Folder f;
  fs::create_directory(f.dir / "sub");
  auto into_folder = af::Stream::open(f.at("sub"));
  ASSERT_FALSE(into_folder.ok());
  EXPECT_EQ(into_folder.error(), f.at("sub") + ": " + std::strerror(EISDIR));
  auto nowhere = af::Stream::open(f.at("missing/x.txt"));
  ASSERT_FALSE(nowhere.ok());
  EXPECT_EQ(nowhere.error(), f.at("missing/x.txt") + ": " + std::strerror(ENOENT));
}

TEST(AtomicFile, WritesThroughLinksToTheirTarget) {
  Folder f;
  fs::create_directory(f.dir / "real");
  const std::string target = f.at("real/book.xlsx");
  put(target, "old");
  // A relative link, a link to that link, and a link whose target is not there yet.
  fs::create_symlink("real/book.xlsx", f.dir / "link.xlsx");
  fs::create_symlink(f.at("link.xlsx"), f.dir / "link2.xlsx");
  fs::create_symlink("real/new.xlsx", f.dir / "dangling.xlsx");
  ASSERT_TRUE(af::write(f.at("link2.xlsx"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(f.dir / "link.xlsx"));
  EXPECT_TRUE(fs::is_symlink(f.dir / "link2.xlsx"));
  EXPECT_EQ(read(target), "new");
  ASSERT_TRUE(af::write(f.at("dangling.xlsx"), "made").ok());
  EXPECT_TRUE(fs::is_symlink(f.dir / "dangling.xlsx"));
  EXPECT_EQ(read(f.at("real/new.xlsx")), "made");
  // The temporary stood beside the target, and is gone.
  EXPECT_EQ(entries(f.dir / "real"), 2u);

  fs::create_symlink("loop-b", f.dir / "loop-a");
  fs::create_symlink("loop-a", f.dir / "loop-b");
  const plv_base::Status looped = af::write(f.at("loop-a"), "x");
  ASSERT_FALSE(looped.ok());
  EXPECT_EQ(looped.error(), f.at("loop-a") + ": " + std::strerror(ELOOP));
}

TEST(AtomicFile, RefusesFilesWithoutWritePermission) {
  Folder f;
  const std::string path = f.at("ro.xlsx");
  put(path, "keep");
  ::chmod(path.c_str(), 0444);
  fs::create_symlink("ro.xlsx", f.dir / "to-ro.xlsx");
  for (const std::string& p : {path, f.at("to-ro.xlsx")}) {
    const plv_base::Status s = af::write(p, "lost");
    ASSERT_FALSE(s.ok()) << p;
    EXPECT_EQ(s.error(), p + ": " + std::strerror(EACCES));
  }
  EXPECT_EQ(read(path), "keep");
  EXPECT_EQ(entries(f.dir), 2u);
  const plv_base::Status folder = af::write(f.dir.string(), "x");
  EXPECT_FALSE(folder.ok());
}

TEST(AtomicFile, RemovesStaleTemporariesOfItsOwnKind) {
  Folder f;
  const std::string stale = f.at("book.xlsx.cwtmp.AbC123");
  const std::string fresh = f.at("other.xlsx.cwtmp.ZyX987");
  const std::string foreign = f.at("book.xlsx.tmp.AbC123");
  const std::string longer = f.at("notes.cwtmp.keepme-please");
  // Made but not yet locked (a write's first instant has no permission bits): kept while young.
  const std::string making = f.at("book.xlsx.cwtmp.Mk0000");
  const std::string never_locked = f.at("book.xlsx.cwtmp.Mk0001");
  for (const std::string& p : {stale, fresh, foreign, longer, making, never_locked})
    put(p, "partial");
  for (const std::string& p : {making, never_locked}) ::chmod(p.c_str(), 0);
  // An hour old: a writer that was killed long ago.
  const timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  for (const std::string& p : {stale, foreign, longer, never_locked})
    ASSERT_EQ(::utimes(p.c_str(), old), 0);
  ASSERT_TRUE(af::write(f.at("book.xlsx"), "saved", {.infix = ".cwtmp."}).ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));    // another file's: its own save or open removes it
  EXPECT_TRUE(fs::exists(foreign));  // not a name this writer makes
  EXPECT_TRUE(fs::exists(longer));
  EXPECT_TRUE(fs::exists(making));
  EXPECT_FALSE(fs::exists(never_locked));
  EXPECT_EQ(read(f.at("book.xlsx")), "saved");
}

// A writer killed at any moment leaves the old file or the new one.
TEST(AtomicFile, AKilledWriterLeavesTheOldOrTheNewFile) {
  Folder f;
  const std::string path = f.at("big.bin");
  const std::string before(1 << 20, 'o');
  const std::string after(8 << 20, 'n');
  put(path, before);
  for (int round = 0; round < 6; ++round) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[0]);
      (void)::write(go[1], "g", 1);
      for (int i = 0; i < 100; ++i) (void)af::write(path, i % 2 ? before : after);
      ::_exit(0);
    }
    ::close(go[1]);
    char c;
    ASSERT_EQ(::read(go[0], &c, 1), 1);
    ::close(go[0]);
    // Kill after a varying amount of the child's own work, not after a time.
    for (int spin = 0; spin < round * 200000; ++spin) (void)::getppid();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = read(path);
    EXPECT_TRUE(now == before || now == after)
        << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace

namespace {

// A uid no account of this machine has, for a user the test makes up.
uid_t made_up_user() {
  uid_t uid = 61000;
  while (::getpwuid(uid) != nullptr) ++uid;
  return uid;
}

}  // namespace

namespace {

// Runs in `dir` as the working folder, then goes back to the one before.
struct WorkingFolder {
  fs::path dir;
  template <class F>
  auto run(F body) const {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    auto out = body();
    fs::current_path(before);
    return out;
  }
};

}  // namespace

// In a folder others may write (the system's temporary folder is one) another user's link is
// not followed, as the kernel would not follow it in a shared sticky folder: the saver's own
// file it points at stays as it was. The kernel's other cases are followed as before.
TEST(AtomicFile, LinksPlantedByOthersInSharedFoldersAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  const uid_t other = made_up_user();
  Folder mine;
  const std::string own_file = mine.at("notes.txt");
  put(own_file, "the saver's own text");
  Folder shared;
  ::chmod(shared.dir.c_str(), 01777);
  fs::create_symlink(own_file, shared.dir / "planted.xlsx");
  ASSERT_EQ(::lchown(shared.at("planted.xlsx").c_str(), other, other), 0);
  // A chain that passes through the planted link is refused too.
  fs::create_symlink(shared.at("planted.xlsx"), mine.dir / "via.xlsx");
  for (const std::string& path : {shared.at("planted.xlsx"), mine.at("via.xlsx")}) {
    const plv_base::Status s = af::write(path, std::string(1 << 20, 'x'));
    ASSERT_FALSE(s.ok()) << path;
    EXPECT_EQ(s.error(), path +
                             ": not saved through a link that another user placed in the "
                             "shared folder " +
                             shared.dir.string() + "; save under the file's own path instead");
    EXPECT_FALSE(af::final_target(path).ok());
  }
  EXPECT_EQ(read(own_file), "the saver's own text");
  EXPECT_TRUE(fs::is_symlink(shared.dir / "planted.xlsx"));
  EXPECT_EQ(entries(shared.dir), 1u);

  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool followed;
  };
  const Case cases[] = {
      {"the saver's own link in the shared folder", 01777, 0, 0, true},
      {"another user's link in a folder everyone writes, not sticky", 0777, 0, other, false},
      {"another user's link in a folder its group writes", 0770, 0, other, false},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, other, true},
      // The kernel follows it; a folder of his own in a shared one would be all another user
      // needs to point the save anywhere.
      {"a link in a sticky folder of the link's own owner", 01777, other, other, false},
      {"the user's own link in their own folder", 0700, 0, 0, true},
  };
  for (const auto& c : cases) {
    // Each folder lies in a private one of the saver's, and the save walks from there, so that
    // only the folder's own mode counts, not that of the temporary folder above it.
    Folder holder;
    const fs::path at = holder.dir / "at";
    fs::create_directory(at);
    put(own_file, "old");
    fs::create_symlink(own_file, at / "link.xlsx");
    ASSERT_EQ(::lchown((at / "link.xlsx").c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(::chown(at.c_str(), c.folder_owner, c.folder_owner), 0);
    ::chmod(at.c_str(), c.folder_mode);
    const plv_base::Status s =
        WorkingFolder{holder.dir}.run([] { return af::write("at/link.xlsx", "new"); });
    EXPECT_EQ(s.ok(), c.followed) << c.what << ": " << (s.ok() ? "" : s.error());
    EXPECT_EQ(read(own_file), c.followed ? "new" : "old") << c.what;
    EXPECT_TRUE(fs::is_symlink(at / "link.xlsx")) << c.what;
    ::chown(at.c_str(), 0, 0);
  }
}

// The same guard holds for every folder of the path, not only for the file: a link another
// user planted as a folder of the way would put the save into a folder of the saver's. Each
// save is refused with the guard's message, and the saver's file it aimed at keeps every byte.
TEST(AtomicFile, LinksPlantedAsFoldersOfThePathAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  const uid_t other = made_up_user();
  Folder mine;
  fs::create_directory(mine.dir / "docs");
  const std::string book = mine.at("docs/book.xlsx");
  std::string original(70000, '\0');
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7 % 251);
  put(book, original);
  Folder shared;
  ::chmod(shared.dir.c_str(), 01777);
  const auto plant = [&](const fs::path& link, const fs::path& to) {
    fs::create_symlink(to, link);
    EXPECT_EQ(::lchown(link.c_str(), other, other), 0);
  };
  // Another user's folder link in the shared folder, pointing at the saver's folder.
  plant(shared.dir / "D", mine.dir / "docs");
  // A chain: the saver's own link to another user's, which leads to the planted one.
  plant(shared.dir / "E", "D");
  fs::create_symlink(shared.dir / "E", mine.dir / "chain");
  // Deeper in the path: a folder everyone writes (not sticky) two levels down a folder of
  // the saver's, holding another user's link.
  fs::create_directories(mine.dir / "work/drop");
  ::chmod((mine.dir / "work/drop").c_str(), 0777);
  plant(mine.dir / "work/drop/out", "../../docs");
  // A relative link of the saver's own whose way goes up and then through the planted one.
  fs::create_symlink("../" + shared.dir.filename().string() + "/D", mine.dir / "docs-up");

  const std::string refusal =
      ": not saved through a link that another user placed in the shared folder ";
  const std::string own_path = "; save under the file's own path instead";
  struct Case {
    const char* what;
    std::string path, folder;
  };
  const Case cases[] = {
      {"a planted folder link", shared.at("D/book.xlsx"), shared.dir.string()},
      {"a chain of links", mine.at("chain/book.xlsx"), shared.dir.string()},
      {"a link in a deeper folder", mine.at("work/drop/out/book.xlsx"), mine.at("work/drop")},
      {"a planted link reached up through the saver's own", mine.at("docs-up/book.xlsx"),
       shared.dir.string()},
  };
  for (const auto& c : cases) {
    for (const bool streamed : {false, true}) {
      const std::string what = std::string(c.what) + (streamed ? " (streamed)" : "");
      std::string error;
      if (streamed) {
        auto stream = af::Stream::open(c.path);
        ASSERT_FALSE(stream.ok()) << what;
        error = stream.error();
      } else {
        const plv_base::Status s = af::write(c.path, "replaced by someone else's choice");
        ASSERT_FALSE(s.ok()) << what;
        error = s.error();
      }
      EXPECT_EQ(error, c.path + refusal + c.folder + own_path) << what;
      EXPECT_FALSE(af::final_target(c.path).ok()) << what;
      EXPECT_EQ(read(book), original) << what;
      EXPECT_EQ(entries(mine.dir / "docs"), 1u) << what;  // no temporary either
    }
  }
  // The saver's own folder link in the shared folder is followed, and so is root's.
  fs::create_symlink(mine.dir / "docs", shared.dir / "mine");
  ASSERT_TRUE(af::write(shared.at("mine/book.xlsx"), "saved through my link").ok());
  EXPECT_EQ(read(book), "saved through my link");
  EXPECT_EQ(af::final_target(shared.at("mine/book.xlsx")).value(), book);
  // One the shared folder's owner placed is not, though the kernel would follow it: the owner
  // is another user, whose link may point anywhere.
  ASSERT_EQ(::chown(mine.at("work/drop").c_str(), other, other), 0);
  const std::string owners = mine.at("work/drop/out/book.xlsx");
  const plv_base::Status s = af::write(owners, "the folder's owner's link");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), owners + refusal + mine.at("work") + own_path);
  EXPECT_EQ(read(book), "saved through my link");
  EXPECT_TRUE(fs::is_symlink(mine.dir / "work/drop/out"));
}

namespace {

// The ids of a user the test makes up: no account needs to exist for the kernel to hold a
// process to them.
struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// `count` uids no account of this machine has.
std::vector<uid_t> made_up_users(std::size_t count) {
  std::vector<uid_t> out;
  for (uid_t uid = 61000; out.size() < count; ++uid)
    if (::getpwuid(uid) == nullptr && ::getgrgid(uid) == nullptr) out.push_back(uid);
  return out;
}

// Runs `body` in a child process that has become `who` (its groups, then its group, then its
// uid, so it keeps no right of root's) and gives back the text the body answered; "<failed>"
// when the child could not become that user or died.
std::string as_user(const User& who, const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "<failed>";
  const pid_t child = ::fork();
  if (child < 0) return "<failed>";
  if (child == 0) {
    ::close(out[0]);
    if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0 ||
        ::setuid(who.uid) != 0 || ::geteuid() != who.uid)
      ::_exit(2);
    const std::string said = body();
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<failed>";
  return said;
}

}  // namespace

// Two users who are not root share the system's kind of temporary folder (sticky, everyone
// writes) and a folder their group writes. In each, the other user makes a folder of his own
// holding links to the saver's private folder and to a file in it; the saver's save through
// either is refused with the guard's message, and the file in the private folder keeps its
// bytes. The saver's own folder there and root's are followed as before.
TEST(AtomicFile, FoldersOfAnotherUsersInSharedFoldersAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming two other users needs root";
  const std::vector<uid_t> ids = made_up_users(3);
  const gid_t team = ids[2];
  const User saver{ids[0], ids[0], {team}}, other{ids[1], ids[1], {team}};
  Folder base;
  ::chmod(base.dir.c_str(), 0755);
  const fs::path private_dir = base.dir / "private";
  fs::create_directory(private_dir);
  const std::string book = (private_dir / "book.xlsx").string();
  put(book, "the saver's own book");
  ASSERT_EQ(::chown(private_dir.c_str(), saver.uid, saver.gid), 0);
  ASSERT_EQ(::chown(book.c_str(), saver.uid, saver.gid), 0);
  ::chmod(private_dir.c_str(), 0700);
  ::chmod(book.c_str(), 0600);
  const fs::path sticky = base.dir / "tmp", team_dir = base.dir / "team";
  fs::create_directory(sticky);
  fs::create_directory(team_dir);
  ::chmod(sticky.c_str(), 01777);
  ASSERT_EQ(::chown(team_dir.c_str(), 0, team), 0);
  ::chmod(team_dir.c_str(), 02770);

  // Planted by the other user himself: his folder, a folder link and a file link in it.
  const auto plant = [&](const fs::path& in, const std::string& folder) {
    return as_user(other, [&] {
      const fs::path x = in / folder;
      if (::mkdir(x.c_str(), 0755) != 0 || ::mkdir((x / "y").c_str(), 0755) != 0 ||
          ::symlink(private_dir.c_str(), (x / "D").c_str()) != 0 ||
          ::symlink(private_dir.c_str(), (x / "y/D").c_str()) != 0 ||
          ::symlink(book.c_str(), (x / "last.xlsx").c_str()) != 0)
        return std::string(std::strerror(errno));
      return std::string("planted");
    });
  };
  for (const fs::path& in : {sticky, team_dir}) ASSERT_EQ(plant(in, "x"), "planted") << in;
  // The saver's own folder in the shared one, with the saver's own link; and root's.
  ASSERT_EQ(as_user(saver,
                    [&] {
                      const fs::path x = sticky / "mine";
                      return ::mkdir(x.c_str(), 0755) == 0 &&
                                     ::symlink(private_dir.c_str(), (x / "D").c_str()) == 0
                                 ? std::string("made")
                                 : std::string(std::strerror(errno));
                    }),
            "made");
  fs::create_directory(sticky / "roots");
  fs::create_symlink(book, sticky / "roots/last.xlsx");

  const auto save = [&](const std::string& path, bool streamed) {
    return as_user(saver, [&] {
      if (streamed) {
        auto stream = af::Stream::open(path);
        if (!stream.ok()) return stream.error();
        if (!stream->append("chosen by someone else").ok() || !stream->commit().ok())
          return std::string("<append or commit failed>");
        return std::string("saved");
      }
      const plv_base::Status s = af::write(path, "chosen by someone else");
      return s.ok() ? std::string("saved") : s.error();
    });
  };
  struct Case {
    const char* what;
    fs::path path, folder;
  };
  const Case refused[] = {
      {"a folder link in his folder in the sticky folder", sticky / "x/D/book.xlsx", sticky},
      {"a file link in his folder in the sticky folder", sticky / "x/last.xlsx", sticky},
      {"a folder link deeper in his folder", sticky / "x/y/D/book.xlsx", sticky},
      {"a folder link in his folder in the group's folder", team_dir / "x/D/book.xlsx", team_dir},
      {"a file link in his folder in the group's folder", team_dir / "x/last.xlsx", team_dir},
  };
  for (const Case& c : refused) {
    for (const bool streamed : {false, true}) {
      EXPECT_EQ(save(c.path.string(), streamed),
                c.path.string() +
                    ": not saved through a link that another user placed in the shared folder " +
                    c.folder.string() + "; save under the file's own path instead")
          << c.what << (streamed ? " (streamed)" : "");
      EXPECT_EQ(read(book), "the saver's own book") << c.what;
      EXPECT_EQ(entries(private_dir), 1u) << c.what;  // no temporary either
    }
  }
  const Case followed[] = {
      {"the saver's own folder in the sticky folder", sticky / "mine/D/book.xlsx", {}},
      {"root's link in root's folder there", sticky / "roots/last.xlsx", {}},
  };
  for (const Case& c : followed) {
    EXPECT_EQ(save(c.path.string(), false), "saved") << c.what;
    EXPECT_EQ(read(book), "chosen by someone else") << c.what;
    put(book, "the saver's own book");
  }
}

namespace {

// The temporaries of `name` in `dir`.
std::vector<std::string> temporaries(const fs::path& dir, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(name + ".cwtmp.", 0) == 0)
      out.push_back(e.path().filename().string());
  return out;
}

// A child process that starts a save of `path`, writes part of it, says so on `ready` and
// then waits to be killed, its temporary open and half written.
pid_t start_stalled_save(const std::string& path, int& ready_fd) {
  int go[2];
  if (::pipe(go) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go[0]);
    auto stream = af::Stream::open(path, {.infix = ".cwtmp."});
    if (stream.ok() && stream->append(std::string(100000, 'p')).ok() && stream->flush().ok())
      (void)::write(go[1], "g", 1);
    while (true) ::pause();
  }
  ::close(go[1]);
  ready_fd = go[0];
  return child;
}

}  // namespace

// A save killed after its temporary appeared leaves it beside the file; the next save or open
// of the file removes it. A save still writing keeps its temporary, and so does another user.
TEST(AtomicFile, TemporariesOfKilledSavesAreRemovedByTheNextSaveOrOpen) {
  Folder f;
  const std::string path = f.at("book.xlsx");
  put(path, "old");
  const af::Options cellwright{.infix = ".cwtmp."};
  for (const bool by_save : {true, false}) {
    int ready = -1;
    const pid_t child = start_stalled_save(path, ready);
    ASSERT_GT(child, 0);
    char c = 0;
    ASSERT_EQ(::read(ready, &c, 1), 1);
    ::close(ready);
    const auto left = temporaries(f.dir, "book.xlsx");
    ASSERT_EQ(left.size(), 1u);
    // While that save lives, another save and an open leave its temporary alone.
    ASSERT_TRUE(af::write(path, "saved meanwhile", cellwright).ok());
    af::remove_stale_temporaries(path, cellwright);
    EXPECT_EQ(temporaries(f.dir, "book.xlsx"), left);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Killed: its temporary stays until the file is saved or opened again.
    EXPECT_EQ(temporaries(f.dir, "book.xlsx"), left);
    if (by_save) {
      ASSERT_TRUE(af::write(path, "saved after", cellwright).ok());
      EXPECT_EQ(read(path), "saved after");
    } else {
      af::remove_stale_temporaries(path, cellwright);
      EXPECT_EQ(read(path), "saved meanwhile");
    }
    EXPECT_TRUE(temporaries(f.dir, "book.xlsx").empty()) << (by_save ? "save" : "open");
  }
  // Through a link, the temporaries beside the link's target are the ones removed.
  fs::create_symlink(path, f.dir / "shortcut.xlsx");
  int ready = -1;
  const pid_t child = start_stalled_save(f.at("shortcut.xlsx"), ready);
  char c = 0;
  ASSERT_EQ(::read(ready, &c, 1), 1);
  ::close(ready);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(temporaries(f.dir, "book.xlsx").size(), 1u);
  af::remove_stale_temporaries(f.at("shortcut.xlsx"), cellwright);
  EXPECT_TRUE(temporaries(f.dir, "book.xlsx").empty());

  if (::geteuid() != 0) return;
  // Another user's temporary of the same name, and a link of that name, are never removed.
  const std::string theirs = f.at("book.xlsx.cwtmp.Th31rs");
  put(theirs, "someone else's save");
  ASSERT_EQ(::chown(theirs.c_str(), made_up_user(), made_up_user()), 0);
  fs::create_symlink(path, f.dir / "book.xlsx.cwtmp.L1nk00");
  ASSERT_TRUE(af::write(path, "mine", cellwright).ok());
  EXPECT_EQ(read(theirs), "someone else's save");
  EXPECT_TRUE(fs::is_symlink(f.dir / "book.xlsx.cwtmp.L1nk00"));
  EXPECT_EQ(read(path), "mine");
}
