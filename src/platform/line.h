// The caller's line: the serial-driver services the console uses, over a
// serial device, an inherited socket, the standard input and output, or
// nothing at all (local mode). Output is gathered and written in blocks: it
// goes out when the buffer fills, at every Flush, and before Receive waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace zvk::platform {

struct LineStatus {
  bool dataWaiting = false;  // a received byte can be read now
  bool carrier = false;      // the caller is connected
};

// What the line has written to its descriptor so far.
struct LineStatistics {
  std::uint64_t bytesWritten = 0;
  std::uint64_t writeCalls = 0;
};

class Line : public InputSource {
 public:
  // Receive's answer when no byte will come because the carrier is gone.
  static constexpr int kNoCarrier = -1;

  // Initialises the driver: raw mode, signal handling. False when the line
  // cannot be used (no such device, not a socket, ...).
  virtual bool Open() = 0;
  // Deinitialises: settings restored, the descriptor given back. Gathered
  // output not yet flushed is still written. DTR is left as it is.
  virtual void Close() = 0;

  // Queues bytes for the caller (transmit with wait: never dropped while the
  // connection lasts).
  virtual void Transmit(std::string_view bytes) = 0;
  // The next received byte (0-255), waiting on the clock for one to arrive;
  // kNoCarrier when the carrier is gone and nothing is left to read.
  virtual int Receive() = 0;
  virtual LineStatus Status() = 0;
  // Raises or lowers DTR; lowering it drops the caller.
  virtual void SetDtr(bool raised) = 0;
  // Writes everything gathered to the connection (done before every wait).
  virtual void Flush() = 0;
  // Flush, then returns when the bytes have left the machine: a serial port's
  // transmit buffer is empty.
  virtual void Drain() = 0;
  // Discards every received byte not yet read.
  virtual void PurgeInput() = 0;
  // Discards gathered output not yet sent.
  virtual void PurgeOutput() = 0;

  virtual LineStatistics Statistics() const { return {}; }

  // True when a modem stands behind the line: a serial device whose
  // modem-control lines can be read, or a device the SysOp named as a modem.
  // Only such a line is ever sent a modem command; a socket, a pipe or a pty
  // has the caller's own terminal at its far end.
  virtual bool HasModem() const { return false; }
};

// Local mode: a line on which nothing is ever sent or received; Open fails.
std::unique_ptr<Line> MakeNoLine();

// The caller on the program's standard input and output (a tty, pty, pipe or
// socketpair set up by the BBS). No telnet processing.
std::unique_ptr<Line> MakeStdioLine(Clock& clock, int inputDescriptor = 0,
                                    int outputDescriptor = 1);

// A connected socket the BBS handed over by number. The connection is telnet:
// 0FFh is doubled on output, option negotiations are removed from input.
std::unique_ptr<Line> MakeSocketLine(Clock& clock, int descriptor);

// A serial device by path (a modem port): raw mode, the speed left as the BBS
// set it, DTR and carrier detect through the modem-control lines. namedModem:
// the SysOp says a modem stands behind the device even when its
// modem-control lines cannot be read (a virtual modem on a pty); its carrier
// is then followed from the modem's result words.
std::unique_ptr<Line> MakeSerialLine(Clock& clock, std::string devicePath, bool namedModem = false);

}  // namespace zvk::platform
