/*
 * Checks, without opening or changing anything, whether the line the options name can be used, and
 * whether a modem stands behind it. It also builds a description the SysOp can read. ProbeLine
 * dispatches on the option kind. The stdio and socket probes look at inherited descriptors with
 * fstat, isatty and getsockopt; the device probe looks only at the path.
 */
#include "platform/line_probe.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvk::platform {

namespace {

bool HasModemLines(int descriptor) {
  // Only the success of TIOCMGET matters: it shows the descriptor has modem-control lines. The
  // bits read are not used.
  int bits = 0;
  return ::ioctl(descriptor, TIOCMGET, &bits) == 0;
}

std::string KindOfDescriptor(int descriptor) {
  struct stat status {};
  // The order matters: a failed fstat means closed, and the terminal test comes before the
  // file-type tests so a tty is reported by its name. Anything not matched is "a device".
  if (::fstat(descriptor, &status) != 0) {
    return "closed";
  }
  if (::isatty(descriptor)) {
    const char* name = ::ttyname(descriptor);
    return std::string("the terminal ") + (name != nullptr ? name : "(unnamed)");
  }
  if (S_ISSOCK(status.st_mode))
    return "a socket";
  if (S_ISFIFO(status.st_mode))
    return "a pipe";
  if (S_ISREG(status.st_mode))
    return "a file";
  return "a device";
}

LineProbe ProbeStdio() {
  const std::string input = KindOfDescriptor(0);
  const std::string output = KindOfDescriptor(1);
  LineProbe probe;
  // Usable when neither descriptor reported "closed".
  probe.usable = input != "closed" && output != "closed";
  probe.description = "standard input and output (input: " + input + ", output: " + output + ")";
  // The ioctl is tried only on a terminal.
  probe.modem = ::isatty(0) && HasModemLines(0);
  return probe;
}

LineProbe ProbeSocket(int descriptor) {
  LineProbe probe;
  // -1 is what the option parser gives when the value was not a number.
  if (descriptor < 0) {
    probe.description = "/SOCKET: names no descriptor number";
    return probe;
  }
  int type = 0;
  socklen_t length = sizeof type;
  // Only a stream socket is usable. A datagram socket, or a descriptor where getsockopt fails,
  // gets its kind named in the description instead.
  const bool stream =
      ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
  probe.usable = stream;
  probe.description = "socket descriptor " + std::to_string(descriptor) +
                      (stream ? " (an open stream socket)"
                              : " (" + KindOfDescriptor(descriptor) + ", not a stream socket)");
  return probe;
}

// The device is not opened: opening a serial port can raise DTR. Whether its
// modem-control lines can be read is found when a run opens it.
LineProbe ProbeDevice(const std::string& path, bool namedModem) {
  LineProbe probe;
  const std::string what = (namedModem ? "modem " : "device ") + path;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    probe.description = what + " (does not exist)";
    return probe;
  }
  if (!S_ISCHR(status.st_mode)) {
    probe.description = what + " (not a character device)";
    return probe;
  }
  // Checks read and write permission together, since the line needs both.
  const bool accessible = ::access(path.c_str(), R_OK | W_OK) == 0;
  probe.usable = accessible;
  probe.modem = namedModem;
  // Not named as a modem: whether there is one stays unknown until a run opens the device.
  probe.modemUnknown = !namedModem;
  probe.description =
      what + (accessible ? " (a character device)" : " (no permission to read and write it)");
  return probe;
}

}  // namespace

LineProbe ProbeLine(const LineOptions& options) {
  switch (options.kind) {
    case LineOptions::Kind::kSocket:
      return ProbeSocket(options.socket);
    case LineOptions::Kind::kDevice:
      return ProbeDevice(options.device, options.namedModem);
    // Covers kStdio.
    default:
      return ProbeStdio();
  }
}

}  // namespace zvk::platform
