// Messages posted into a JAM base, read back by a real JAM reader: Debian's
// jamnntpd serves the base on a loopback port and the test fetches the
// articles over NNTP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "door/messages/message_poster.h"
#include "messages/support/helper_process.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

// Tries three fixed install paths in order and returns the first that this process may execute
// (access with X_OK). It returns nullopt when none may, and SetUp then skips every JamnntpdTest
// test.
std::optional<std::string> FindJamnntpd() {
  for (const char* path : {"/usr/sbin/jamnntpd", "/usr/bin/jamnntpd", "/usr/local/bin/jamnntpd"}) {
    if (access(path, X_OK) == 0) {
      return path;
    }
  }
  return std::nullopt;
}

// What the ELF header of a program says about its build: "" for a 32-bit
// build (or a file that is no ELF program), otherwise a description of the
// 64-bit build. jamnntpd keeps the JAM index entry in a structure of two
// longs, so a 64-bit build steps through the .JDX file 16 bytes at a time
// instead of 8 and sees every second message only: Debian's amd64 package
// does that. Its i386 package reads JAM bases correctly.
std::string SixtyFourBitBuild(const std::string& path) {
  // Only the first 20 bytes matter: the class byte at offset 4 and the two-byte machine field at
  // offsets 18 and 19. A shorter file yields a shorter substring, which the size check below
  // rejects.
  const std::string header = testing::ReadBytes(path).substr(0, 20);
  constexpr char kElf64 = 2;
  // A file that is too short, lacks the ELF magic, or has class 1 (32-bit) gives "", which SetUp
  // accepts as a usable build.
  if (header.size() < 20 ||
      !header.starts_with("\x7F"
                          "ELF") ||
      header[4] != kElf64) {
    return "";
  }
  // The machine field is taken low byte first, so the bytes 0x3E, 0x00 give 62 and the result
  // "x86-64".
  const int machine =
      static_cast<unsigned char>(header[18]) | static_cast<unsigned char>(header[19]) << 8;
  constexpr int kX86_64 = 62;
  constexpr int kAarch64 = 183;
  // An unrecognised 64-bit machine still gives a non-empty string, so SetUp skips on it as well.
  return machine == kX86_64    ? "x86-64"
         : machine == kAarch64 ? "arm64"
                               : "64-bit, machine " + std::to_string(machine);
}

// A port nobody listens on right now.
int FreePort() {
  // The zero-initialised address has port 0, so bind lets the kernel pick an unused loopback port
  // and getsockname reports it back. The probe is closed before the port is returned, so another
  // process may take it before jamnntpd binds it; StartServer's retry loop covers that case.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// A minimal NNTP client: commands out, status lines and dot-ended texts in.
class NntpClient {
 public:
  explicit NntpClient(int port) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    // The 10 s receive timeout bounds every ReadLine, so a silent server makes recv fail rather
    // than hang the test.
    timeval timeout{10, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connected_ only records whether connect succeeded; StartServer polls by building new clients
    // until one connects.
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~NntpClient() { close(socket_); }

  bool Connected() const { return connected_; }

  // Sends one CRLF-ended command and returns the single status line that answers it. MSG_NOSIGNAL
  // makes a closed connection give an error return instead of SIGPIPE, and a failed send returns
  // "".
  std::string Command(const std::string& command) {
    const std::string line = command + "\r\n";
    if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
      return "";
    }
    return ReadLine();
  }

  // Returns the next line without its CRLF; any bytes after it stay in pending_ for the next call.
  // On timeout, error or a closed connection it returns "", which callers cannot tell apart from
  // an empty line.
  std::string ReadLine() {
    for (;;) {
      const auto end = pending_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return line;
      }
      char buffer[4096];
      const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        return "";
      }
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // The lines of a multi-line answer, dots unstuffed.
  std::vector<std::string> ReadText() {
    std::vector<std::string> lines;
    // Reads until the lone "." that ends an NNTP text. A line starting ".." loses one dot, so ".."
    // becomes ".".
    for (std::string line = ReadLine(); line != "."; line = ReadLine()) {
      // A dead connection makes ReadLine return "" on every call, so empty lines would pile up
      // forever; once more than 100000 lines are gathered, an empty line with nothing buffered
      // ends the loop.
      if (line.empty() && pending_.empty() && lines.size() > 100000) {
        break;
      }
      lines.push_back(line.starts_with("..") ? line.substr(1) : line);
    }
    return lines;
  }

 private:
  int socket_ = -1;
  bool connected_ = false;
  // Bytes received but not yet returned as lines, shared by ReadLine and ReadText.
  std::string pending_;
};

struct Article {
  // Keyed by header name; a repeated header keeps its last value.
  std::map<std::string, std::string> headers;
  std::vector<std::string> body;
};

// Lines before the first empty one are headers, split at the first ": "; lines without it are
// dropped. The blank separator is skipped, and min keeps the body start at end() when there is no
// blank line. For example, {"Subject: Hi", "", "Body"} gives headers {Subject: Hi} and body
// {"Body"}.
Article SplitArticle(const std::vector<std::string>& lines) {
  Article article;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    const auto colon = lines[i].find(": ");
    if (colon != std::string::npos) {
      article.headers[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
  }
  article.body.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1, lines.size())),
                      lines.end());
  return article;
}

// The check that keeps a 64-bit jamnntpd from failing the tests below, on
// the first bytes of real ELF headers.
TEST(JamnntpdBuildTest, A64BitBuildIsToldFromItsElfHeader) {
  ScratchDirectory scratch;
  // Builds a 64-byte header: 4 magic bytes, the class byte, 13 filler bytes reaching offset 18,
  // the machine field low byte first, then 44 zero bytes.
  const auto header = [](char elfClass, int machine) {
    std::string bytes =
        "\x7F"
        "ELF";
    bytes += elfClass;
    bytes += std::string(13, '\x01');
    bytes += static_cast<char>(machine & 0xFF);
    bytes += static_cast<char>(machine >> 8);
    return bytes + std::string(44, '\0');
  };
  // Covers both recognised 64-bit machines, two 32-bit headers, a shell script, and a 5-byte file
  // that starts like an ELF64 header but fails the 20-byte length check.
  const struct {
    std::string name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"amd64", header(2, 62), "x86-64"},
      {"arm64", header(2, 183), "arm64"},
      {"i386", header(1, 3), ""},
      {"armhf", header(1, 40), ""},
      {"script", "#!/bin/sh\nexec jamnntpd \"$@\"\n", ""},
      {"short",
       "\x7F"
       "ELF\x02",
       ""},
  };
  for (const auto& [name, bytes, expected] : cases) {
    WriteBytes(scratch.File(name), bytes);
    EXPECT_EQ(SixtyFourBitBuild(scratch.File(name)), expected) << name;
  }
  // The installed binary, if any, must be 32-bit or one of the two named 64-bit machines, never an
  // unknown one.
  if (const std::optional<std::string> installed = FindJamnntpd()) {
    const std::string real = SixtyFourBitBuild(*installed);
    EXPECT_TRUE(real.empty() || real == "x86-64" || real == "arm64") << real;
  }
}

class JamnntpdTest : public ::testing::Test {
 protected:
  // A GTEST_SKIP in SetUp skips the test body. jamnntpd must be set before the build check
  // dereferences it.
  void SetUp() override {
    jamnntpd = FindJamnntpd();
    if (!jamnntpd) {
      GTEST_SKIP() << "jamnntpd is not installed (scripts/setup.sh installs it)";
    }
    if (const std::string build = SixtyFourBitBuild(*jamnntpd); !build.empty()) {
      GTEST_SKIP() << *jamnntpd << " is a " << build
                   << " build, which reads only every second entry of a JAM index; install "
                      "Debian's i386 package (dpkg --add-architecture i386; apt-get install "
                      "jamnntpd:i386, as scripts/setup.sh test does)";
    }
  }

  // Starts jamnntpd on a free port serving the base as group local.zarvik, and
  // connects to it.
  std::unique_ptr<NntpClient> StartServer(const std::string& base) {
    // Writes the access, group, user and character-set files that the command line below points
    // jamnntpd to, fresh for each start. The group file serves the given base as local.zarvik.
    WriteBytes(scratch.File("allow"), "127.0.0.1 * -\n");
    WriteBytes(scratch.File("groups"), "local.zarvik A 1:2/3 " + base + "\n");
    WriteBytes(scratch.File("users"), "");
    WriteBytes(scratch.File("xlat"),
               "defaultread CP437\nread CP437 iso-8859-1\ndefaultpost iso-8859-1\n"
               "post iso-8859-1 CP437\n");
    // Up to five ports are tried. Each attempt starts a new HelperProcess, which replaces the one
    // held in server.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int port = FreePort();
      server = std::make_unique<testing::HelperProcess>(
          *jamnntpd,
          std::vector<std::string>{"-p", std::to_string(port), "-g", scratch.File("groups"), "-a",
                                   scratch.File("allow"), "-u", scratch.File("users"), "-x",
                                   scratch.File("xlat"), "-l", scratch.File("log"), "-noencode",
                                   "-noecholog"});
      // The server says nothing when it listens: try to connect until it does
      // (at most 10 s), or until it has ended because the port was taken.
      for (int poll = 0; poll < 500 && server->Running(); ++poll) {
        auto client = std::make_unique<NntpClient>(port);
        if (client->Connected()) {
          return client;
        }
        usleep(20'000);
      }
    }
    // Returned when all five attempts fail; every test ASSERTs on it.
    return nullptr;
  }

  ScratchDirectory scratch;
  std::optional<std::string> jamnntpd;
  std::unique_ptr<testing::HelperProcess> server;
  platform::FileSystem files;
  // The clock has seconds set to 7, yet the Date headers below expect 09:05:00, so the posted time
  // keeps whole minutes only.
  platform::FakeClock clock{{1996, 3, 14, 9, 5, 7, 0, 4}};
};

TEST_F(JamnntpdTest, PostedMessagesAreServedWithTheirHeadersAndBodies) {
  // A Linux tosser names the files in lower case; jamnntpd looks for those.
  testing::CreateEmptyJamBase(scratch.File("newusers"), 1, true);
  // The scratch path given here as the third service argument is where the posting code works.
  PostingContext context{MessageBaseServices{files, clock, scratch.Path()}};
  context.settings = {
      scratch.File("newusers"), true, "Sam Sysop", "Test BBS", "Springfield", "Welcome Bot"};
  context.callerName = "John Smith";

  // The template's macros must come back filled in for the caller "John Smith": "Hello John", the
  // BBS name, the location and the sender name.
  WriteBytes(scratch.File("WELCOME.0"),
             "Hello %FIRSTNAME%,\r\n\r\nwelcome to %BBSNAME% in %LOCATION%.\r\n%FROMNAME%\r\n");
  PostMessageFile(context, scratch.File("WELCOME.0"), "Welcome to Test BBS!", "Welcome Bot",
                  "john smith", 1);
  WriteBytes(scratch.File("Zarvik.$$$"), "The number 555-1234 failed.\r\n");
  PostMessageFile(context, scratch.File("Zarvik.$$$"), "Bad Phone Number", "Callback Manager",
                  "Sam Sysop", 1);
  // 120 lines of 40 to 42 bytes each (with CRLF) total 4,930 bytes, so the text spills past a
  // 4,000-byte buffer.
  std::string longText;
  std::vector<std::string> longLines;
  for (int i = 0; i < 120; ++i) {
    longLines.push_back("Line " + std::to_string(i) + " of a long introduction message.");
    longText += longLines.back() + "\r\n";
  }
  WriteBytes(scratch.File("MSGTMP"), longText);  // past the 4,000-byte buffer
  // The file is written as MSGTMP but posted as "MSGTMP."; the check below shows that the trailing
  // dot still finds it.
  PostMessageFile(context, scratch.File("MSGTMP."), "Newuser Introduction Message", "JOHN SMITH",
                  "sam sysop", 1);
  // CheckJamBase lists the inconsistencies it finds, and an empty list means none. Checking before
  // the server starts keeps a writer failure apart from a reader failure.
  ASSERT_EQ(testing::CheckJamBase(testing::ReadJamBase(scratch.File("newusers"))),
            std::vector<std::string>{});

  auto connection = StartServer(scratch.File("newusers"));
  ASSERT_NE(connection, nullptr) << "jamnntpd did not start";
  NntpClient& client = *connection;
  EXPECT_EQ(client.ReadLine().substr(0, 3), "200");
  // "211 3 1 3" means three articles, numbered 1 to 3. A reader that skipped index entries would
  // report fewer.
  EXPECT_EQ(client.Command("GROUP local.zarvik"), "211 3 1 3 local.zarvik Group selected");

  // Every body is expected to end with this tear line.
  const std::string tear = "--- [qRX/96] Zarvik 0.50";
  const struct {
    std::string from;
    std::string to;
    std::string subject;
    std::vector<std::string> body;
  } expected[] = {
      {"Welcome Bot",
       "John Smith",
       "Welcome to Test BBS!",
       {"Hello John,", "", "welcome to Test BBS in Springfield.", "Welcome Bot", tear}},
      {"Callback Manager", "Sam Sysop", "Bad Phone Number", {"The number 555-1234 failed.", tear}},
      {"John Smith", "Sam Sysop", "Newuser Introduction Message", {}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    std::vector<std::string> body = expected[i].body;
    if (body.empty()) {
      body = longLines;
      body.push_back(tear);
    }
    // 220 means the article follows; ReadText then takes its headers and body up to the ending
    // dot.
    ASSERT_EQ(client.Command("ARTICLE " + std::to_string(i + 1)).substr(0, 3), "220");
    const Article article = SplitArticle(client.ReadText());
    EXPECT_EQ(article.headers.at("X-JAM-From"), expected[i].from) << i;
    EXPECT_EQ(article.headers.at("X-JAM-To"), expected[i].to) << i;
    EXPECT_EQ(article.headers.at("Subject"), expected[i].subject) << i;
    EXPECT_EQ(article.headers.at("X-JAM-PID"), "Zarvik 0.50") << i;
    // The same fixed clock stamps every message, so all three share one Date.
    EXPECT_EQ(article.headers.at("Date"), "Thu, 14 Mar 1996 09:05:00 GMT") << i;
    EXPECT_EQ(article.headers.at("X-JAM-Attributes"), "Local Private TypeLocal") << i;
    EXPECT_EQ(article.body, body) << i;
  }
  // 205 is the server's closing reply.
  EXPECT_EQ(client.Command("QUIT").substr(0, 3), "205");
}

TEST_F(JamnntpdTest, ABaseTheDoorCreatedFromNothingIsServed) {
  // No JAM base is created beforehand, so the post itself must create the "Verified" base.
  PostingContext context{MessageBaseServices{files, clock, scratch.Path()}};
  context.settings = {
      scratch.File("Verified"), true, "Sam Sysop", "Test BBS", "Springfield", "Welcome Bot"};
  WriteBytes(scratch.File("NOTICE"), "First words in a new base.\r\n");
  PostMessageFile(context, scratch.File("NOTICE"), "A New Base", "Callback Manager", "Sam Sysop",
                  1);
  // The names JAM tools open: the configured base name, lower-case extensions.
  for (const char* extension : {".jhr", ".jdt", ".jdx", ".jlr"}) {
    struct stat info {};
    EXPECT_EQ(stat(scratch.File(std::string("Verified") + extension).c_str(), &info), 0)
        << extension;
  }
  ASSERT_EQ(testing::CheckJamBase(testing::ReadJamBase(scratch.File("Verified"))),
            std::vector<std::string>{});

  auto connection = StartServer(scratch.File("Verified"));
  ASSERT_NE(connection, nullptr) << "jamnntpd did not start";
  NntpClient& client = *connection;
  EXPECT_EQ(client.ReadLine().substr(0, 3), "200");
  // A new base holding one post reports one article, numbered 1.
  EXPECT_EQ(client.Command("GROUP local.zarvik"), "211 1 1 1 local.zarvik Group selected");
  ASSERT_EQ(client.Command("ARTICLE 1").substr(0, 3), "220");
  const Article article = SplitArticle(client.ReadText());
  EXPECT_EQ(article.headers.at("Subject"), "A New Base");
  EXPECT_EQ(article.headers.at("X-JAM-To"), "Sam Sysop");
  EXPECT_EQ(article.body.at(0), "First words in a new base.");
  EXPECT_EQ(client.Command("QUIT").substr(0, 3), "205");
}

}  // namespace
}  // namespace zvk
