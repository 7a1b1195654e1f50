/*
 * Appends messages to one JAM base. Open binds the header, text and index files and opens them,
 * creating an empty base first when the header file is missing. Compose resets the per-message
 * state, fills the fixed header and kludge subfields, and gathers the text in text_, moving it to
 * a spill file whenever 4,000 bytes are pending. AppendMessage sets the type and date fields, then
 * hands AppendUnderLock lambdas to measure, write, commit, roll back and count. The FileSizes
 * measured by MeasureEnds are the ends that WriteParts appends at and that RollBack truncates back
 * to.
 */
#include "door/messages/jam_area.h"

#include "door/messages/packed_time.h"
#include "shared/dates.h"

namespace zvk {
namespace dos = platform::dos;
using jam::FixedHeader;
using platform::Access;
using platform::Disposition;

namespace {

// Cut-off lengths applied with Cut: the base path before extensions are added, names, subject and
// kludge values; kCopyBlock is the buffer size CopySpillFile reads and writes.
constexpr std::size_t kMaxBasePath = 124;
constexpr std::size_t kMaxName = 65;
constexpr std::size_t kMaxSubject = 100;
constexpr std::size_t kMaxPid = 40;
constexpr std::size_t kMaxMsgId = 100;
constexpr std::size_t kCopyBlock = 4001;

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kKludgeMark = '\x01';

// Characters from position on, none when the text is shorter.
std::string_view From(std::string_view text, std::size_t position) {
  // Checking the position first keeps substr from throwing when position exceeds the size; a
  // position equal to the size also gives an empty view.
  return position < text.size() ? text.substr(position) : std::string_view();
}

std::string_view Slice(std::string_view text, std::size_t position, std::size_t length) {
  // Example: Slice("03-15-24", 6, 2) gives "24"; a date shorter than 7 characters gives an empty
  // view.
  return From(text, position).substr(0, length);
}

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

// A kludge's value: colons in front, then blanks at both ends removed.
std::string KludgeValue(std::string_view text) {
  // Example: ": 1:2/3 abcd " gives "1:2/3 abcd".
  return StripBoth(StripLeading(text, ':'), ' ');
}

// The extensions JAM tools on Linux open (JAMLIB, jamnntpd); files of an
// existing base are found in any case.
constexpr char kHeaderExtension[] = ".jhr";
constexpr char kTextExtension[] = ".jdt";
constexpr char kIndexExtension[] = ".jdx";
constexpr char kLastReadExtension[] = ".jlr";

}  // namespace

JamArea::JamArea(const MessageBaseServices& services, std::string_view path)
    : services_(services), basePath_(Cut(path, kMaxBasePath)) {
  subfields_.reserve(kMaxSubfields);
  // Sets the clock's date and time as defaults, so a message without its own keeps them.
  StartNewMessage();
}

JamArea::~JamArea() {
  Close();
}

DosError JamArea::Open() {
  // The header and text files use 1-byte records, so their offsets are byte offsets; the index
  // uses whole index records.
  headerFile_.Bind(basePath_ + kHeaderExtension, 1);
  textFile_.Bind(basePath_ + kTextExtension, 1);
  indexFile_.Bind(basePath_ + kIndexExtension, jam::kIndexSize);
  DosError result = ResetShared(services_.files, headerFile_, Access::kReadWrite);
  // Only a missing header file leads to creation, and the open is retried once, only after
  // creation succeeds; otherwise the not-found error stands.
  if (result == dos::kFileNotFound && CreateMissingBase() == dos::kOk) {
    result = ResetShared(services_.files, headerFile_, Access::kReadWrite);
  }
  if (result == dos::kOk) {
    // The base header is read before the text and index files are opened; a short file fails here.
    result = ReadBaseHeader();
  }
  if (result == dos::kOk) {
    result = ResetShared(services_.files, textFile_, Access::kReadWrite);
  }
  if (result == dos::kOk) {
    result = ResetShared(services_.files, indexFile_, Access::kReadWrite);
  }
  // On any failure all three files are closed and open_ stays false, so Close later releases no
  // lock.
  open_ = result == dos::kOk;
  if (!open_) {
    CloseFiles();
  }
  return result;
}

// A base without a header file is made from nothing, under the names JAM
// tools open: the text, index and last-read files first (kept when present),
// then the header file, which appears whole (CreateWhole) and so marks the
// base complete. Nodes creating the base at once make one header between them.
// Text or index files that already hold data belong to a damaged base, which
// is left alone.
DosError JamArea::CreateMissingBase() {
  const auto& files = services_.files;
  RecordFile lastRead;
  lastRead.Bind(basePath_ + kLastReadExtension, 1);
  DosError result = dos::kOk;
  // Each file is opened or created and then closed again; after the first failure later files are
  // not opened but are still closed.
  for (RecordFile* file : {&textFile_, &indexFile_, &lastRead}) {
    if (result == dos::kOk) {
      result = OpenShared(files, *file, Access::kReadWrite, Disposition::kOpenOrCreate);
    }
    std::uint64_t size = 0;
    // A non-empty text or index file makes the base count as damaged; the last-read file may hold
    // data.
    if (result == dos::kOk && file != &lastRead && file->file.Size(size) == dos::kOk && size > 0) {
      result = dos::kFileNotFound;
    }
    file->file.Close();
  }
  // Checked even after a failure, so a header that another node has made meanwhile counts as
  // success.
  if (BaseFileExists(files, headerFile_.name)) {
    return dos::kOk;  // another node has just finished the base, and may be using it
  }
  if (result != dos::kOk) {
    return result;
  }
  jam::BaseHeader empty;
  empty.SetEmpty(PackedToUnix(NowPacked(services_.clock)));
  const auto& bytes = empty.Data();
  result = files.CreateWhole(
      headerFile_.name,
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The header already existing means a concurrent node won the race; that is success too.
  return result == dos::kFileExists ? dos::kOk : result;
}

// A file too short for a JAM base gives a read fault.
DosError JamArea::ReadBaseHeader() {
  return ReadLeadingRecord(headerFile_, baseHeader_.Data());
}

void JamArea::CloseFiles() {
  headerFile_.file.Close();
  textFile_.file.Close();
  indexFile_.file.Close();
}

void JamArea::Close() {
  // The spill file is removed even when the base never opened.
  DiscardSpill();
  if (!open_) {
    return;
  }
  // The lock is released before the files it lives in are closed.
  lock_.ReleaseAll();
  CloseFiles();
  open_ = false;
}

void JamArea::StartNewMessage() {
  DiscardSpill();
  textLength_ = 0;
  spillBase_ = 0;
  spillResult_ = dos::kOk;
  lineOpen_ = false;
  header_ = FixedHeader();
  // kNoCrc stays in place unless a MSGID or REPLY kludge supplies a CRC.
  header_.SetU32(FixedHeader::kMsgIdCrc, jam::kNoCrc);
  header_.SetU32(FixedHeader::kReplyCrc, jam::kNoCrc);
  header_.SetU32(FixedHeader::kPasswordCrc, jam::kNoCrc);
  subfields_.clear();
  from_.clear();
  to_.clear();
  subject_.clear();
  destination_ = {};
  origin_ = {};
  const std::uint32_t now = NowPacked(services_.clock);
  date_ = FormatPackedDate(now);
  // Time is cut to five characters, the HH:MM that DateWrittenSeconds reads.
  time_ = FormatPackedTime(now).substr(0, 5);
}

// A last line without its end gets CR LF; an empty text stays empty.
void JamArea::Compose(const Message& message) {
  StartNewMessage();
  // Absent fields become empty strings, cut to their limits.
  from_ = Cut(message.from.value_or(""), kMaxName);
  to_ = Cut(message.to.value_or(""), kMaxName);
  subject_ = Cut(message.subject.value_or(""), kMaxSubject);
  if (!message.date.empty()) {
    date_ = Cut(message.date, 8);
  }
  if (!message.time.empty()) {
    time_ = Cut(message.time, 5);
  }
  SetAttribute(jam::attribute::kPrivate, message.isPrivate);
  SetAttribute(jam::attribute::kLocal, message.isLocal);
  mailType_ = message.mailType;
  // Kludges become subfields only; they take no place in the text.
  for (const std::string& kludge : message.kludges) {
    WriteKludge(kludge);
  }
  WriteText(message.text);
  // Example: text "Hi" leaves lineOpen_ true and gains CR LF; "Hi\r" or "Hi\r\n" gains nothing.
  if (lineOpen_) {
    WriteChar(kCarriageReturn);
    WriteChar(kLineFeed);
  }
}

void JamArea::SetAttribute(std::uint32_t bit, bool on) {
  const std::uint32_t attributes = header_.Attribute();
  header_.SetAttribute(on ? attributes | bit : attributes & ~bit);
}

void JamArea::WriteText(std::string_view text) {
  for (const char c : text) {
    WriteChar(c);
  }
}

void JamArea::WriteChar(char c) {
  // A line feed leaves lineOpen_ as it was, so a CR LF pair ends the line.
  if (c == kCarriageReturn) {
    lineOpen_ = false;
  } else if (c != kLineFeed) {
    lineOpen_ = true;
  }
  // The buffer index is textLength_ - spillBase_. Example: after 4,000 characters the 4,001st
  // spills the buffer, spillBase_ becomes 4000 and the character lands at index 0.
  if (textLength_ - spillBase_ >= kTextBuffer && !SpillText()) {
    // After one failed spill every later character is dropped, and AppendMessage refuses the
    // message.
    return;  // no room and no spill file: the text ends here
  }
  text_[textLength_ - spillBase_] = static_cast<std::uint8_t>(c);
  ++textLength_;
}

// Moves the full buffer to the spill file, made at the first spill.
bool JamArea::SpillText() {
  // A failure sticks until StartNewMessage resets spillResult_.
  if (spillResult_ != dos::kOk) {
    return false;
  }
  if (!spill_.file.IsOpen()) {
    std::string name;
    spillResult_ = UniqueTempName(services_.files, services_.scratchDirectory, name);
    if (spillResult_ != dos::kOk) {
      return false;
    }
    spill_.Bind(name, 1);
    spillResult_ = OpenShared(services_.files, spill_, Access::kReadWrite, Disposition::kCreateNew);
    if (spillResult_ != dos::kOk) {
      // The name is cleared so DiscardSpill leaves a file it could not make alone.
      spill_.name.clear();
      return false;
    }
  }
  spillResult_ = WriteShared(spill_, text_.data(), textLength_ - spillBase_);
  if (spillResult_ != dos::kOk) {
    return false;
  }
  // Everything up to textLength_ is now in the spill file; the buffer refills from its start.
  spillBase_ = textLength_;
  return true;
}

void JamArea::DiscardSpill() {
  // Keyed on the name, so the spill file is removed whether or not it is still open.
  if (!spill_.name.empty()) {
    spill_.file.Close();
    services_.files.Remove(spill_.name);
    spill_.name.clear();
  }
}

void JamArea::WriteKludge(std::string_view line) {
  std::string_view text = line;
  // The leading ^A is optional.
  if (!text.empty() && text.front() == kKludgeMark) {
    text.remove_prefix(1);
  }
  using namespace jam::subfield;
  if (text.starts_with("PID")) {
    AddSubfield(subfields_, kPid, Cut(KludgeValue(From(text, 3)), kMaxPid));
  } else if (text.starts_with("MSGID")) {
    // Example: "\x01MSGID: 1:2/3 abcd" stores "1:2/3 abcd" and puts its CRC into the header's
    // MSGID CRC field.
    const std::string value = Cut(KludgeValue(From(text, 5)), kMaxMsgId);
    header_.SetU32(FixedHeader::kMsgIdCrc, JamCrc(value));
    AddSubfield(subfields_, kMsgId, value);
  } else if (text.starts_with("INTL") || text.starts_with("TOPT") || text.starts_with("FMPT")) {
    // Addressing kludges: the header's own address subfields replace them.
  } else if (text.starts_with("REPLY")) {
    const std::string value = Cut(KludgeValue(From(text, 7)), kMaxMsgId);
    header_.SetU32(FixedHeader::kReplyCrc, JamCrc(value));
    AddSubfield(subfields_, kReplyId, value);
  } else if (text.starts_with("PATH")) {
    // The path value is not cut to a length here; only the 4,000-byte subfield total limits it.
    AddSubfield(subfields_, kPath, KludgeValue(From(text, 4)));
  } else {
    // Any other kludge is kept whole, blanks trimmed, as an FTS kludge subfield.
    AddSubfield(subfields_, kFtsKludge, StripBoth(text, ' '));
  }
}

// A subfield that would make the subfields reach 4,000 bytes is left out.
void JamArea::AddSubfield(std::vector<std::uint8_t>& subfields, std::uint16_t id,
                          std::string_view value) const {
  // A value that would bring the total to 4,000 bytes or more is dropped, but later shorter ones
  // may still fit.
  if (subfields.size() + jam::kSubfieldHeaderSize + value.size() >= kMaxSubfields) {
    return;
  }
  const jam::SubfieldHeader head(id, static_cast<std::uint32_t>(value.size()));
  subfields.insert(subfields.end(), head.Data().begin(), head.Data().end());
  subfields.insert(subfields.end(), value.begin(), value.end());
}

std::uint32_t JamArea::DateWrittenSeconds() const {
  // date_ is read as MM?DD?YY and time_ as HH?MM; years below 80 fall in 2000-2079. Example:
  // "03-15-24" and "14:30" give 2024-03-15 14:30:00.
  const int month = TextToNumber(Slice(date_, 0, 2));
  const int day = TextToNumber(Slice(date_, 3, 2));
  const int shortYear = TextToNumber(Slice(date_, 6, 2));
  const int year = shortYear < 80 ? 2000 + shortYear : 1900 + shortYear;
  const int hour = TextToNumber(Slice(time_, 0, 2));
  const int minute = TextToNumber(Slice(time_, 3, 2));
  const DateTimeRecord record{static_cast<std::int16_t>(year),   static_cast<std::int16_t>(month),
                              static_cast<std::int16_t>(day),    static_cast<std::int16_t>(hour),
                              static_cast<std::int16_t>(minute), 0};
  return static_cast<std::uint32_t>(SecondsOf(record));
}

DosError JamArea::AppendMessage(const Message& message) {
  Compose(message);
  // This check runs before the lock is taken, so a refused message touches no base file.
  if (spillResult_ != dos::kOk) {
    // Part of the text never reached the spill file: the message is refused.
    DiscardSpill();
    return spillResult_;
  }
  header_.SetSignature();
  // Local unless the mail type is echo or net; the type bit is ORed into the attributes set in
  // Compose.
  std::uint32_t type = jam::attribute::kTypeLocal;
  if (mailType_ == MailType::kEcho) {
    type = jam::attribute::kTypeEcho;
  } else if (mailType_ == MailType::kNet) {
    type = jam::attribute::kTypeNet;
  }
  header_.SetAttribute(header_.Attribute() | type);
  header_.SetU16(FixedHeader::kRevision, 1);
  header_.SetU32(FixedHeader::kDateProcessed, PackedToUnix(NowPacked(services_.clock)));
  header_.SetU32(FixedHeader::kDateWritten, DateWrittenSeconds());

  return AppendUnderLock<FileSizes>(
      lock_, {
                 .measure = [this](FileSizes& sizes) { return MeasureEnds(sizes); },
                 .write = [this](const FileSizes& sizes) { return WriteParts(sizes); },
                 .commit = [this] { return CommitParts(); },
                 .rollBack = [this](const FileSizes& sizes) { RollBack(sizes); },
                 .count =
                     [this] {
                       // baseHeader_ holds the bytes lock_ was given, so these counters are what
                       // the lock writes back.
                       baseHeader_.SetActiveMsgs(baseHeader_.ActiveMsgs() + 1);
                       baseHeader_.SetModCounter(baseHeader_.ModCounter() + 1);
                     },
                 .finish = [this] { DiscardSpill(); },
             });
}

DosError JamArea::CommitParts() {
  // FirstError keeps the first failure, yet all three files are still committed.
  DosError result = CommitFile(textFile_.file);
  result = FirstError(result, CommitFile(indexFile_.file));
  return FirstError(result, CommitFile(headerFile_.file));
}

DosError JamArea::MeasureFiles(FileSizes& sizes) {
  // Header and text sizes are in bytes; the index size is in records.
  DosError result = headerFile_.file.Size(sizes.headers);
  result = FirstError(result, textFile_.file.Size(sizes.text));
  return FirstError(result, RecordCount(indexFile_, sizes.indexRecords));
}

// An append writes the text, the index record and then the header. A node that
// died before its header was complete left a last index record that points at
// or past the end of the .JHR file, or at a header cut short; that record and
// the piece of header belong to no message and are removed.
DosError JamArea::MendBrokenAppend(FileSizes& sizes) {
  if (sizes.indexRecords == 0) {
    return dos::kOk;
  }
  const std::uint64_t lastRecord = sizes.indexRecords - 1;
  jam::IndexRecord record;
  std::size_t read = 0;
  DosError result = SeekRecord(indexFile_, lastRecord);
  if (result == dos::kOk) {
    result = ReadShared(indexFile_, record.Data().data(), 1, read);
  }
  // A last index record that cannot be read whole is a read fault.
  if (result != dos::kOk || read != 1) {
    return FirstError(result, dos::kReadFault);
  }
  const std::uint32_t headerOffset = record.HeaderOffset();
  if (headerOffset == jam::kNoHeader) {
    return dos::kOk;
  }
  bool complete = false;
  // Example: offset 2000 with SubfieldLen 50 is complete only if the header file reaches 2000 +
  // the fixed header size + 50 bytes.
  if (headerOffset >= jam::kBaseHeaderSize && headerOffset < sizes.headers) {
    FixedHeader last;
    result = headerFile_.file.Seek(headerOffset);
    if (result == dos::kOk) {
      result = headerFile_.file.Read(last.Data().data(), jam::kFixedHeaderSize, read);
    }
    if (result != dos::kOk) {
      return result;
    }
    complete = read == jam::kFixedHeaderSize &&
               headerOffset + jam::kFixedHeaderSize + last.SubfieldLen() <= sizes.headers;
  }
  if (complete || headerOffset < jam::kBaseHeaderSize) {
    return dos::kOk;  // consistent, or nothing this writer would have left
  }
  // The last index record is dropped; the header file is cut only when the offset lies inside it,
  // and the sizes are updated so the new message goes at the new ends.
  result = indexFile_.file.Truncate(lastRecord * jam::kIndexSize);
  if (result == dos::kOk && headerOffset < sizes.headers) {
    result = headerFile_.file.Truncate(headerOffset);
    sizes.headers = headerOffset;
  }
  sizes.indexRecords = lastRecord;
  return result;
}

DosError JamArea::MeasureEnds(FileSizes& sizes) {
  const DosError result = MeasureFiles(sizes);
  return result == dos::kOk ? MendBrokenAppend(sizes) : result;
}

// The text, the index record and then the header.
DosError JamArea::WriteParts(const FileSizes& sizes) {
  header_.SetU32(FixedHeader::kTxtOffset, static_cast<std::uint32_t>(sizes.text));
  // Example: with BaseMsgNum 1 and 10 index records the new message is number 11.
  header_.SetU32(FixedHeader::kMessageNumber,
                 static_cast<std::uint32_t>(sizes.indexRecords + baseHeader_.BaseMsgNum()));
  header_.SetU32(FixedHeader::kTxtLen, textLength_);
  const DosError result = WriteTextPart(sizes);
  return result == dos::kOk ? WriteIndexAndHeader(sizes) : result;
}

DosError JamArea::WriteTextPart(const FileSizes& sizes) {
  // Without a spill file the whole text is still in the buffer.
  if (!spill_.file.IsOpen()) {
    DosError result = textFile_.file.Seek(sizes.text);
    if (result == dos::kOk) {
      result = WriteShared(textFile_, text_.data(), textLength_);
    }
    return result;
  }
  // The bytes still in the buffer go to the spill file first, so the copy then carries the whole
  // text.
  DosError result = WriteShared(spill_, text_.data(), textLength_ - spillBase_);
  if (result == dos::kOk) {
    result = CopySpillFile(sizes);
  }
  return result;
}

DosError JamArea::CopySpillFile(const FileSizes& sizes) {
  DosError result = spill_.file.Seek(0);
  if (result == dos::kOk) {
    result = textFile_.file.Seek(sizes.text);
  }
  std::array<std::uint8_t, kCopyBlock> block{};
  std::size_t read = 0;
  // Copying ends at a zero-byte read, the end of the spill file, or at the first error.
  while (result == dos::kOk) {
    result = ReadShared(spill_, block.data(), block.size(), read);
    if (result != dos::kOk || read == 0) {
      break;
    }
    result = WriteShared(textFile_, block.data(), read);
  }
  return result;
}

DosError JamArea::WriteIndexAndHeader(const FileSizes& sizes) {
  using namespace jam::subfield;
  // A copy, so the name, subject and address subfields added here never reach subfields_.
  std::vector<std::uint8_t> subfields = subfields_;
  if (!to_.empty()) {
    AddSubfield(subfields, kReceiverName, to_);
  }
  if (!from_.empty()) {
    AddSubfield(subfields, kSenderName, from_);
  }
  if (!subject_.empty()) {
    AddSubfield(subfields, kSubject, subject_);
  }
  if (!destination_.IsZero()) {
    AddSubfield(subfields, kDestinationAddress, FormatNetAddress(destination_));
  }
  if (!origin_.IsZero()) {
    AddSubfield(subfields, kOriginAddress, FormatNetAddress(origin_));
  }
  header_.SetSubfieldLen(static_cast<std::uint32_t>(subfields.size()));

  // The index record holds the CRC of the receiver name and the header's offset, the current end
  // of the header file.
  const jam::IndexRecord index(JamCrc(to_), static_cast<std::uint32_t>(sizes.headers));
  DosError result = SeekRecord(indexFile_, sizes.indexRecords);
  if (result == dos::kOk) {
    result = WriteShared(indexFile_, index.Data().data(), 1);
  }

  // The fixed header and its subfields go out as one write at the header file's end.
  std::vector<std::uint8_t> header(header_.Data().begin(), header_.Data().end());
  header.insert(header.end(), subfields.begin(), subfields.end());
  if (result == dos::kOk) {
    result = headerFile_.file.Seek(sizes.headers);
  }
  if (result == dos::kOk) {
    result = WriteShared(headerFile_, header.data(), header.size());
  }
  return result;
}

void JamArea::RollBack(const FileSizes& sizes) {
  // Errors are ignored; each file is cut back to its size before the append.
  textFile_.file.Truncate(sizes.text);
  indexFile_.file.Truncate(sizes.indexRecords * jam::kIndexSize);
  headerFile_.file.Truncate(sizes.headers);
}

}  // namespace zvk
