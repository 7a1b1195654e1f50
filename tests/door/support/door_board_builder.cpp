/*
 * Builds file images by filling one fixed-size byte record per entry and appending its raw bytes,
 * so an image is exactly record size times entry count long.
 */
#include "door/support/door_board_builder.h"

#include "shared/local_call_table.h"

namespace zvk::test {

namespace {

template <std::size_t N>
std::string_view ImageText(const ByteRecord<N>& record) {
  return {reinterpret_cast<const char*>(record.Data().data()), N};
}

}  // namespace

UserRecord MakeUserRecord(const BoardUser& user) {
  UserRecord record;
  for (std::size_t at = 0; at < UserRecord::kSize; ++at) {
    // Every byte first gets a letter cycling a to z by offset (offset 27 gets 'b'), so fields the
    // door does not read hold non-zero filler.
    record.SetU8(at, static_cast<std::uint8_t>('a' + at % 26));
  }
  record.SetStr(user_field::kName, 35, user.name);
  record.SetStr(user_field::kDataPhone, 15, user.dataPhone);
  record.SetStr(user_field::kVoicePhone, 15, user.voicePhone);
  record.SetU8(user_field::kAttribute, user.deleted ? UserView::kDeletedBit : 0);
  return record;
}

std::string UsersFileImage(std::span<const BoardUser> users) {
  std::string image;
  image.reserve(users.size() * UserRecord::kSize);
  for (const BoardUser& user : users) {
    image += ImageText(MakeUserRecord(user));
  }
  return image;
}

std::string LocalCallTableImage(std::span<const LocalCall> entries) {
  std::string image;
  for (const LocalCall& call : entries) {
    LocalCallEntry entry;
    // Each entry starts as all '9' bytes, which stay wherever the match and replace texts do not
    // reach.
    entry.Fill(0, LocalCallEntry::kSize, '9');
    entry.SetLocalMatch(call.match);
    entry.SetLocalReplace(call.replace);
    image += ImageText(entry);
  }
  return image;
}

}  // namespace zvk::test
