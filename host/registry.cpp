/*
 * Keeps the registry in an SQLite database: a keys table forms the tree through parent ids, with
 * the four roots stored under their handle values as ids, and a vals table holds each key's typed
 * values. Names are matched through a folded copy kept beside the stored spelling, so lookups and
 * the unique indexes ignore case. Each public method of TNxSqliteRegistry opens a Transaction,
 * turns the path into a key id with FindKey (one FindChild per component), and runs its SQL
 * through Statement, which turns any SQLite failure into ERegistryError. The depth_ counter lets
 * InTransaction wrap many calls so that only the outermost Transaction begins and commits. The
 * free functions after the class name roots and types, build and decode TXRegValue bytes, and open
 * the store.
 */
#include "host/registry.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/locations.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

// One root: its handle, which is also its row id in keys, and the full and short names that
// RegRootByName accepts.
struct RootName {
  TXRegRoot Root;
  std::string_view Name;
  std::string_view Short;
};
// CreateSchema inserts the roots in this order; RegRootName and RegRootByName search the array
// linearly.
constexpr std::array<RootName, 4> kRoots = {{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
}};

// Marks a database as a registry store (the bytes "VXRG").
constexpr int kApplicationId = 0x56585247;

// Rows with a NULL parent are the roots. The unique (parent, folded) index keeps two siblings from
// differing only in case, and the cascades let DeleteKey remove a whole subtree with one delete
// once foreign_keys is on, which Initialize does. seq is set on insert and left alone by
// WriteValue's update, so ordering by it gives the order in which values were first written.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL);
CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);
CREATE TABLE vals(
  seq INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, folded));
)sql";

// Waits this long for another process's write to finish before giving up.
constexpr int kBusyTimeoutMs = 30000;

// The store's user_version: how its folded names were made. 0: ASCII
// letters lowered (the first stores); 1: Unicode simple case folding.
constexpr int kFoldingVersion = 1;

// The name as keys and values are compared: every character replaced by its
// simple case folding (one character for one, as the platform compares
// names: "É" and "é" match, "ß" and "SS" do not). Bytes that are not UTF-8
// stay as they are.
std::string FoldName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT moves i past one code point, or past an ill-formed sequence while setting c
    // negative; in that case the raw bytes from start to i are copied unchanged.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      folded.append(name.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
      continue;
    }
    uint8_t out[U8_MAX_LENGTH];
    int32_t n = 0;
    // u_foldCase maps one code point to one, so the result fits in U8_MAX_LENGTH bytes; for
    // example U+00C9 becomes U+00E9, two bytes in and two bytes out.
    U8_APPEND_UNSAFE(out, n, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    folded.append(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  }
  return folded;
}

uint64_t ReadLittleEndian(std::string_view bytes) {
  uint64_t v = 0;
  // Walks from the last byte to the first, shifting each one in, so 2A 00 00 00 gives 42; AsDword
  // and AsQword pass only 4 or 8 bytes.
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

std::string LittleEndian(uint64_t v, size_t size) {
  std::string bytes(size, '\0');
  // Byte i takes bits 8i to 8i+7, so LittleEndian(42, 4) is 2A 00 00 00; bits above `size` bytes
  // are dropped.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

// The components of a key path; nullopt when one is empty or there are more
// than kMaxRegKeyDepth. Leading and trailing separators are ignored, so ""
// names the root.
std::optional<std::vector<std::string>> SplitKey(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  std::vector<std::string> parts;
  if (key.empty()) return parts;
  for (;;) {
    const size_t sep = key.find('\\');
    std::string_view part = key.substr(0, sep);
    // An empty part can only come from a doubled separator, since the ends were trimmed. The depth
    // check runs before the part is added, so exactly kMaxRegKeyDepth parts pass and one more
    // fails.
    if (part.empty() || parts.size() == kMaxRegKeyDepth) return std::nullopt;
    parts.emplace_back(part);
    if (sep == std::string_view::npos) return parts;
    key.remove_prefix(sep + 1);
  }
}

// The known roots are those RegRootName names, which are the four in kRoots.
bool IsRoot(TXRegRoot root) {
  return !RegRootName(root).empty();
}

// Owns one prepared statement for its lifetime and finalizes it when destroyed; the Bind calls
// chain, so a statement can be built, bound and stepped in one expression. file_ refers to the
// registry's file name, so a Statement must not outlive the TNxSqliteRegistry that made it.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& file, const char* sql) : db_(db), file_(file) {
    Check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t v) {
    Check(sqlite3_bind_int64(stmt_, index, v));
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as FoldName's result can
    // be bound safely.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, std::string_view bytes) {
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // Ready to run again, with its bindings cleared.
  Statement& Reset() {
    sqlite3_reset(stmt_);
    // Clearing sets every parameter back to NULL, so each reuse must bind all of them again, as
    // VisitTree does.
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  // True while a row is available.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Any code other than ROW or DONE, including busy after the time-out, goes to Check, which
    // throws.
    if (rc != SQLITE_DONE) Check(rc);
    return false;
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    // Reads the column as a blob, so NULs inside value data survive; a NULL or zero-length column
    // gives an empty string.
    const auto* p = sqlite3_column_blob(stmt_, column);
    return p ? std::string(static_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) throw ERegistryError(fmt::format("{}: {}", file_, sqlite3_errmsg(db_)));
  }
  sqlite3* db_;
  const std::string& file_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The store behind INxRegistry. Each object has one connection, opened in the constructor and
// closed in the destructor. Every method runs inside a Transaction, so each call is atomic on its
// own or joins an enclosing InTransaction.
class TNxSqliteRegistry final : public INxRegistry {
 public:
  TNxSqliteRegistry(const fs::path& path, TXRegistryAccess access);
  ~TNxSqliteRegistry() override { sqlite3_close_v2(db_); }

  bool CreateKey(TXRegRoot root, std::string_view key) override;
  bool KeyExists(TXRegRoot root, std::string_view key) override;
  bool DeleteKey(TXRegRoot root, std::string_view key) override;
  std::vector<std::string> SubKeys(TXRegRoot root, std::string_view key) override;
  std::optional<TXRegValue> ReadValue(TXRegRoot root, std::string_view key,
                                      std::string_view name) override;
  bool WriteValue(TXRegRoot root, std::string_view key, std::string_view name,
                  const TXRegValue& value) override;
  bool DeleteValue(TXRegRoot root, std::string_view key, std::string_view name) override;
  std::vector<TXRegNamedValue> Values(TXRegRoot root, std::string_view key) override;
  void VisitTree(TXRegRoot root, std::string_view key,
                 const std::function<void(const TXRegKeyVisit&)>& visit) override;
  void InTransaction(const std::function<void()>& body) override;

 private:
  // One transaction: writers take the write lock at once (BEGIN IMMEDIATE),
  // so two processes never both read and then both write; it rolls back
  // unless committed. Inside an outer transaction (InTransaction) it is part
  // of that one: the outer one commits or rolls back everything.
  class Transaction {
   public:
    // Only the Transaction made while depth_ is 0 issues BEGIN. Nested ones just count, so their
    // Commit does nothing and the outermost one decides. A read inside InTransaction therefore
    // runs under the outer write lock.
    Transaction(TNxSqliteRegistry& r, bool write) : r_(r), outermost_(r.depth_ == 0) {
      if (outermost_) r_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
      ++r_.depth_;
    }
    ~Transaction() {
      --r_.depth_;
      // ROLLBACK goes straight to sqlite3_exec with its result ignored, because this destructor
      // may run during an exception and must not throw.
      if (outermost_ && !done_) sqlite3_exec(r_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
      // If COMMIT throws, done_ stays false and the destructor rolls back.
      if (outermost_) r_.Exec("COMMIT");
      done_ = true;
    }

   private:
    TNxSqliteRegistry& r_;
    bool outermost_;
    bool done_ = false;
  };

  // `retryBusy`: a statement that SQLite may answer "busy" without waiting
  // (see Initialize) is tried again until the busy time-out has passed.
  void Exec(const char* sql, bool retryBusy = false) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    char* message = nullptr;
    int rc;
    while ((rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message)) != SQLITE_OK && retryBusy &&
           (rc & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
      sqlite3_free(message);
      message = nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (rc != SQLITE_OK) {
      std::string reason = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw ERegistryError(fmt::format("{}: {}", file_, reason));
    }
  }
  int64_t PragmaInt(const char* sql) {
    Statement s(db_, file_, sql);
    return s.Step() ? s.Int(0) : 0;
  }
  void Initialize(bool write);
  void CreateSchema();
  // Folds the stored names again by the current rule.
  void Refold();
  // The id of an existing key; nullopt when it or the root does not exist.
  std::optional<int64_t> FindKey(TXRegRoot root, std::string_view key);
  std::optional<int64_t> FindChild(int64_t parent, std::string_view name);

  std::string file_;
  sqlite3* db_ = nullptr;
  int depth_ = 0;  // open transactions of this connection
};

// A read-only open of a missing file is refused here with its own message. A read-write open first
// creates the parent folders, ignoring errors, so that any real failure is reported by the open
// that follows.
TNxSqliteRegistry::TNxSqliteRegistry(const fs::path& path, TXRegistryAccess access)
    : file_(path.string()) {
  const bool write = access == TXRegistryAccess::ReadWrite;
  if (write) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
  } else if (!fs::exists(path)) {
    throw ERegistryError(fmt::format("{}: no registry store here", file_));
  }
  const int flags = (write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a connection even when it fails; that connection holds the
    // message and must be closed. A null handle means SQLite could not allocate one.
    std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw ERegistryError(fmt::format("{}: {}", file_, reason));
  }
  try {
    Initialize(write);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    sqlite3_close_v2(db_);
    throw;
  }
}

void TNxSqliteRegistry::Initialize(bool write) {
  // Ordinary statements wait up to the time-out for other processes' locks; only the switch to WAL
  // needs the retry loop in Exec.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  // Switching a new store to WAL needs every other connection out of it:
  // two processes doing it together each hold what the other waits for,
  // and SQLite answers one of them "busy" at once instead of waiting.
  if (write) Exec("PRAGMA journal_mode=WAL", true);
  Exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL");
  // The check and the creation are one transaction, so processes opening a
  // new store at the same time see it either empty or complete.
  Transaction t(*this, write);
  // An application_id equal to kApplicationId marks an existing store. An id of 0 with no schema
  // objects marks an empty file to set up. Anything else is a foreign database and is refused. A
  // file just created by the open has id 0 and count 0, so a read-write open builds the schema
  // there while a read-only open fails.
  const int64_t id = PragmaInt("PRAGMA application_id");
  if (id != kApplicationId) {
    if (id != 0 || PragmaInt("SELECT count(*) FROM sqlite_master") != 0)
      throw ERegistryError(fmt::format("{}: not a registry store", file_));
    if (!write) throw ERegistryError(fmt::format("{}: empty registry store", file_));
    CreateSchema();
  } else if (write && PragmaInt("PRAGMA user_version") < kFoldingVersion) {
    Refold();
  }
  t.Commit();
}

// Each root gets its handle value as its explicit id, which lets FindKey start from the root's id
// without a lookup. The store is marked with application_id inside Initialize's transaction, so it
// is marked only together with its tables.
void TNxSqliteRegistry::CreateSchema() {
  Exec(kSchema);
  for (const RootName& r : kRoots) {
    Statement(db_, file_, "INSERT INTO keys(id, parent, name, folded) VALUES(?, NULL, ?, ?)")
        .Bind(1, r.Root)
        .Bind(2, r.Name)
        .Bind(3, FoldName(r.Name))
        .Step();
  }
  Exec(fmt::format("PRAGMA application_id={}", kApplicationId).c_str());
  Exec(fmt::format("PRAGMA user_version={}", kFoldingVersion).c_str());
}

// For each table, reads every id and name pair first and then updates row by row, so the SELECT
// has finished before the table changes.
void TNxSqliteRegistry::Refold() {
  for (const char* table : {"keys", "vals"}) {
    const std::string key = table == std::string_view("keys") ? "id" : "seq";
    std::vector<std::pair<int64_t, std::string>> rows;
    Statement s(db_, file_, fmt::format("SELECT {}, name FROM {}", key, table).c_str());
    while (s.Step()) rows.emplace_back(s.Int(0), s.Text(1));
    // A name that folds like a sibling's keeps its old folding and stays
    // reachable by the spelling it was stored with.
    const std::string update =
        fmt::format("UPDATE OR IGNORE {} SET folded = ? WHERE {} = ?", table, key);
    for (const auto& [rowId, name] : rows)
      Statement(db_, file_, update.c_str()).Bind(1, FoldName(name)).Bind(2, rowId).Step();
  }
  Exec(fmt::format("PRAGMA user_version={}", kFoldingVersion).c_str());
}

// The unique (parent, folded) index allows at most one match, so the first row is the child.
std::optional<int64_t> TNxSqliteRegistry::FindChild(int64_t parent, std::string_view name) {
  Statement s(db_, file_, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
  s.Bind(1, parent).Bind(2, FoldName(name));
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// Starts at the root's row and descends one component at a time. For HKCU with "Software\Maker",
// it looks up Software under id 0x80000001 and then Maker under Software's id; an empty path gives
// the root's own id.
std::optional<int64_t> TNxSqliteRegistry::FindKey(TXRegRoot root, std::string_view key) {
  auto parts = SplitKey(key);
  if (!IsRoot(root) || !parts) return std::nullopt;
  std::optional<int64_t> id = static_cast<int64_t>(root);
  for (const std::string& part : *parts) {
    id = FindChild(*id, part);
    if (!id) return std::nullopt;
  }
  return id;
}

// The root and the path are checked before a transaction opens, so bad input takes no lock.
// Existing components are reused in their stored spelling; only the missing tail is inserted, each
// new row becoming the parent of the next. An empty path just returns true.
bool TNxSqliteRegistry::CreateKey(TXRegRoot root, std::string_view key) {
  auto parts = SplitKey(key);
  if (!IsRoot(root) || !parts) return false;
  Transaction t(*this, true);
  int64_t id = root;
  for (const std::string& part : *parts) {
    if (auto child = FindChild(id, part)) {
      id = *child;
      continue;
    }
    Statement(db_, file_, "INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)")
        .Bind(1, id)
        .Bind(2, part)
        .Bind(3, FoldName(part))
        .Step();
    // The last-insert rowid belongs to this connection, so it is the row this Step just added.
    id = sqlite3_last_insert_rowid(db_);
  }
  t.Commit();
  return true;
}

bool TNxSqliteRegistry::KeyExists(TXRegRoot root, std::string_view key) {
  Transaction t(*this, false);
  return FindKey(root, key).has_value();
}

bool TNxSqliteRegistry::DeleteKey(TXRegRoot root, std::string_view key) {
  Transaction t(*this, true);
  auto id = FindKey(root, key);
  // FindKey of an empty path yields the root's own id, and this check turns that case into false,
  // so a root row is never deleted.
  if (!id || *id == static_cast<int64_t>(root)) return false;
  // The foreign keys cascade to every sub-key and value.
  Statement(db_, file_, "DELETE FROM keys WHERE id = ?").Bind(1, *id).Step();
  t.Commit();
  return true;
}

std::vector<std::string> TNxSqliteRegistry::SubKeys(TXRegRoot root, std::string_view key) {
  Transaction t(*this, false);
  std::vector<std::string> names;
  auto id = FindKey(root, key);
  if (!id) return names;
  // Sorted by the folded name, so without regard to case, while the stored spelling is what gets
  // returned.
  Statement s(db_, file_, "SELECT name FROM keys WHERE parent = ? ORDER BY folded");
  s.Bind(1, *id);
  while (s.Step()) names.push_back(s.Text(0));
  return names;
}

std::optional<TXRegValue> TNxSqliteRegistry::ReadValue(TXRegRoot root, std::string_view key,
                                                       std::string_view name) {
  Transaction t(*this, false);
  auto id = FindKey(root, key);
  if (!id) return std::nullopt;
  Statement s(db_, file_, "SELECT type, data FROM vals WHERE key = ? AND folded = ?");
  s.Bind(1, *id).Bind(2, FoldName(name));
  if (!s.Step()) return std::nullopt;
  // The type is cast back without a check; WriteValue refuses types that RegTypeName does not
  // name.
  return TXRegValue{static_cast<TXRegType>(s.Int(0)), s.Text(1)};
}

bool TNxSqliteRegistry::WriteValue(TXRegRoot root, std::string_view key, std::string_view name,
                                   const TXRegValue& value) {
  // REG_NONE and any unnamed type number are refused before any lock is taken.
  if (RegTypeName(value.Type).empty()) return false;
  Transaction t(*this, true);
  auto id = FindKey(root, key);
  if (!id) return false;
  // When a name clashes in any case, only type and data change. The row keeps its name, and so its
  // first spelling, and its seq, and so its place in Values.
  Statement(db_, file_,
            "INSERT INTO vals(key, name, folded, type, data) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
      .Bind(1, *id)
      .Bind(2, name)
      .Bind(3, FoldName(name))
      .Bind(4, value.Type)
      .BindBlob(5, value.Data)
      .Step();
  t.Commit();
  return true;
}

bool TNxSqliteRegistry::DeleteValue(TXRegRoot root, std::string_view key, std::string_view name) {
  Transaction t(*this, true);
  auto id = FindKey(root, key);
  if (!id) return false;
  Statement(db_, file_, "DELETE FROM vals WHERE key = ? AND folded = ?")
      .Bind(1, *id)
      .Bind(2, FoldName(name))
      .Step();
  // Counts the rows removed by this DELETE, which is 0 or 1 given the unique (key, folded); Commit
  // also runs when nothing was removed.
  const bool deleted = sqlite3_changes(db_) > 0;
  t.Commit();
  return deleted;
}

std::vector<TXRegNamedValue> TNxSqliteRegistry::Values(TXRegRoot root, std::string_view key) {
  Transaction t(*this, false);
  std::vector<TXRegNamedValue> values;
  auto id = FindKey(root, key);
  if (!id) return values;
  Statement s(db_, file_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq");
  s.Bind(1, *id);
  while (s.Step())
    values.push_back({s.Text(0), TXRegValue{static_cast<TXRegType>(s.Int(1)), s.Text(2)}});
  return values;
}

void TNxSqliteRegistry::VisitTree(TXRegRoot root, std::string_view key,
                                  const std::function<void(const TXRegKeyVisit&)>& visit) {
  Transaction t(*this, false);
  auto id = FindKey(root, key);
  if (!id) return;
  Statement values(db_, file_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq");
  Statement children(db_, file_, "SELECT id, name FROM keys WHERE parent = ? ORDER BY folded");
  // Depth first by id, so each key costs its own two lookups however deep
  // it lies; the stack holds the keys still to visit, last first.
  std::vector<std::pair<int64_t, std::string>> pending{{*id, std::string(key)}};
  while (!pending.empty()) {
    // Moving out of back() before pop_back keeps the path string without copying it.
    auto [keyId, path] = std::move(pending.back());
    pending.pop_back();
    std::vector<TXRegNamedValue> list;
    values.Reset().Bind(1, keyId);
    while (values.Step())
      list.push_back(
          {values.Text(0), TXRegValue{static_cast<TXRegType>(values.Int(1)), values.Text(2)}});
    // The visit receives views of path and list, which stay valid only during the call.
    visit(TXRegKeyVisit{path, list});
    const size_t first = pending.size();
    children.Reset().Bind(1, keyId);
    while (children.Step())
      pending.emplace_back(children.Int(0),
                           path.empty() ? children.Text(1) : path + "\\" + children.Text(1));
    // Children arrive in folded order, are pushed in that order, and are then reversed so the
    // first child is on top. For example, A, b, C become C, b, A on the stack, so A is popped and
    // visited next.
    std::reverse(pending.begin() + static_cast<ptrdiff_t>(first), pending.end());
  }
}

void TNxSqliteRegistry::InTransaction(const std::function<void()>& body) {
  // Takes the write lock for the whole body; registry calls inside it see depth_ above 0 and join
  // it. If body throws, t's destructor rolls back everything and the exception goes on.
  Transaction t(*this, true);
  body();
  t.Commit();
}

}  // namespace

// Gives an empty view for any handle not in kRoots, which IsRoot relies on.
std::string_view RegRootName(TXRegRoot root) {
  for (const RootName& r : kRoots) {
    if (r.Root == root) return r.Name;
  }
  return {};
}

std::optional<TXRegRoot> RegRootByName(std::string_view name) {
  for (const RootName& r : kRoots) {
    if (SameText(name, r.Name) || SameText(name, r.Short)) return r.Root;
  }
  return std::nullopt;
}

std::string_view RegTypeName(TXRegType type) {
  // REG_NONE and any other number end with an empty name, which makes WriteValue refuse them.
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_QWORD:
      return "REG_QWORD";
    case REG_NONE:
      break;
  }
  return {};
}

TXRegValue TXRegValue::String(std::string_view text, TXRegType type) {
  return {type, std::string(text)};
}

// Each line is followed by one NUL, so {"a", "b"} gives "a\0b\0" and an empty list gives empty
// data.
TXRegValue TXRegValue::MultiString(const std::vector<std::string>& lines) {
  TXRegValue v{REG_MULTI_SZ, {}};
  for (const std::string& line : lines) {
    v.Data += line;
    v.Data += '\0';
  }
  return v;
}

TXRegValue TXRegValue::Dword(uint32_t value) {
  return {REG_DWORD, LittleEndian(value, 4)};
}

TXRegValue TXRegValue::Qword(uint64_t value) {
  return {REG_QWORD, LittleEndian(value, 8)};
}

TXRegValue TXRegValue::Binary(std::string_view bytes) {
  return {REG_BINARY, std::string(bytes)};
}

std::optional<std::string> TXRegValue::AsString() const {
  if (Type != REG_SZ && Type != REG_EXPAND_SZ) return std::nullopt;
  return Data;
}

// Splits at each NUL, with the final NUL ending the list rather than adding an empty line:
// "a\0b\0" gives {"a", "b"} and "a\0\0" gives {"a", ""}. Data without a final NUL still gives its
// trailing text as a line, and empty data gives no lines.
std::optional<std::vector<std::string>> TXRegValue::AsMultiString() const {
  if (Type != REG_MULTI_SZ) return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < Data.size()) {
    const size_t end = Data.find('\0', start);
    lines.push_back(Data.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::optional<uint32_t> TXRegValue::AsDword() const {
  // Data of the wrong size gives nullopt rather than a shortened or widened number.
  if (Type != REG_DWORD || Data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(ReadLittleEndian(Data));
}

std::optional<uint64_t> TXRegValue::AsQword() const {
  if (Type != REG_QWORD || Data.size() != 8) return std::nullopt;
  return ReadLittleEndian(Data);
}

std::optional<TNxRegKey> TNxRegKey::Open(INxRegistry& registry, TXRegRoot root,
                                         std::string_view key, bool create) {
  // With create set, CreateKey also accepts a key that already exists. The key keeps the path as
  // given, not its stored spelling.
  const bool ok = create ? registry.CreateKey(root, key) : registry.KeyExists(root, key);
  if (!ok) return std::nullopt;
  return TNxRegKey(registry, root, std::string(key));
}

std::optional<std::string> TNxRegKey::ReadString(std::string_view name) {
  auto value = ReadValue(name);
  if (!value) return std::nullopt;
  // Tried in this order: the string types, then a 4-byte DWORD, then an 8-byte QWORD. A DWORD
  // stored as 2A 00 00 00 reads as "42"; multi-strings and binary data give nullopt.
  if (auto text = value->AsString()) return text;
  if (auto dword = value->AsDword()) return std::to_string(*dword);
  if (auto qword = value->AsQword()) return std::to_string(*qword);
  return std::nullopt;
}

fs::path DefaultRegistryPath() {
  return ComputeHostLocations().DataHome / "velmora" / "registry.db";
}

std::unique_ptr<INxRegistry> OpenRegistry(const fs::path& path, TXRegistryAccess access) {
  // An empty path selects DefaultRegistryPath(); exceptions from the constructor reach the caller.
  return std::make_unique<TNxSqliteRegistry>(path.empty() ? DefaultRegistryPath() : path, access);
}

}  // namespace vx
