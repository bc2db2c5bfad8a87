// The Internet download: fetch each marked listing into ./import/, then import everything there.
#include "satcodx/satcodx_download.h"

#include <cstdio>
#include <system_error>

#include "common/file_io.h"
#include "satcodx/satcodx_internal.h"
#include "satcodx/text_io.h"

namespace orvane::satcodx {

namespace {

constexpr int kDownloadHeaderNumbers = 4;  // the download reads N1 to N4

}  // namespace

// Example: done 2 of total 5 gives "Received : 2/5". The 64-byte buffer cuts anything longer.
std::string ReceivedCaption(int done, int total) {
  char text[64];
  std::snprintf(text, sizeof text, "Received : %d/%d", done, total);
  return text;
}

// Reads the index and fetches each marked row through openUrl into workDir/import. It then lets
// beforeImport veto before importing the folder. A row is marked only if its index is below
// marked.size() and its flag is set. With none marked it returns at once, without parsing the
// header, calling a hook or importing.
DownloadReport DownloadAndLoad(DATABASESATELLITETABLE& db, const std::vector<bool>& marked,
                               DownloadBuffer& buffer, OpenUrlFunction openUrl, const DownloadHooks& hooks,
                               const std::filesystem::path& workDir) {
  DownloadReport report;
  std::string header;
  const std::vector<std::string> lines = ReadIndex(workDir, header);

  const auto isMarked = [&](std::size_t r) { return r < marked.size() && marked[r]; };
  for (std::size_t r = 0; r < lines.size(); ++r) report.marked += isMarked(r) ? 1 : 0;
  if (report.marked == 0) return report;

  const IndexColumns columns = ParseIndexColumns(header, kDownloadHeaderNumbers);
  if (hooks.processEvents) hooks.processEvents();

  const std::filesystem::path folder = workDir / kImportFolderName;
  int done = 0;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    if (!isMarked(r)) continue;
    // done counts fetched rows, not index rows, so with rows 1 and 4 marked the captions read 1/2
    // and 2/2.
    ++done;
    if (hooks.setCaption) hooks.setCaption(ReceivedCaption(done, report.marked));

    FetchOutcome f;
    f.row = static_cast<int>(r);
    f.url = std::string(kUrlPrefix) + IndexAddress(lines[r], columns);
    f.fileName = IndexFileName(lines[r], columns);
    // The one buffer serves every row, so its counters are zeroed before each call. Without
    // openUrl the result is 0 and the counters stay 0.
    buffer.size = buffer.status = buffer.stage = 0;
    f.result = openUrl != nullptr
                   ? openUrl(f.url.c_str(), &buffer.size, &buffer.status, &buffer.stage, buffer.data.data())
                   : 0;
    f.status = buffer.status;
    f.stage = buffer.stage;
    f.size = buffer.size;

    // Only an OK status writes a file, and then only if the reported size fits the buffer and the
    // name is plain. Any failing check leaves written false, with the reason in error.
    if (f.status == kHttpOk) {
      std::error_code ec;
      if (buffer.size < 0 || static_cast<std::size_t>(buffer.size) > buffer.data.size()) {
        f.error = "size outside the download buffer";
      } else if (!PlainFileName(f.fileName)) {
        f.error = "not a plain file name";
      } else if (std::filesystem::create_directories(folder, ec), ec) {
        f.error = text::IoErrorText(ec.value());
      } else {
        try {
          files::WriteFileWhole((folder / f.fileName).string(),
                                std::string_view(buffer.data.data(), static_cast<std::size_t>(buffer.size)));
          f.written = true;
        } catch (const files::FileError& e) {
          // An I/O error number becomes its text; without one, the exception's own reason is kept.
          f.error = e.error() != 0 ? text::IoErrorText(e.error()) : e.reason();
        }
      }
    }
    if (f.written) ++report.written;
    report.fetches.push_back(std::move(f));
  }

  // A false from beforeImport returns with imported false but the fetches kept. Otherwise the
  // import runs even when no fetch was written.
  if (hooks.beforeImport && !hooks.beforeImport(report)) return report;
  if (hooks.setCaption) hooks.setCaption(kImportCaption);
  report.imported = true;
  report.import = ImportSatcodx(db, workDir);
  return report;
}

// Empty for a written fetch. Otherwise a write error comes first, then the stage the fetch stopped
// at, and only the open-URL stage reads status as an error code. Example: stage none, a successful
// result and status 404 give "the server answered 404".
std::string FetchFailure(const FetchOutcome& f) {
  if (f.written) return {};
  if (!f.error.empty()) return "fetched, but not written: " + f.error;
  switch (f.stage) {
    case QUONEL_STAGE_NONE:
      if (f.result == QUONEL_SUCCESS) return "the server answered " + std::to_string(f.status);
      return "not fetched";
    case QUONEL_STAGE_SESSION:
      return "no Internet session could be opened";
    case QUONEL_STAGE_READ:
      return "reading the listing failed part-way";
    case QUONEL_STAGE_STATUS:
      return "the server's answer had no status";
    case QUONEL_STAGE_OPEN_URL:
      break;
    default:
      return "failed at stage " + std::to_string(f.stage);
  }
  // Here status holds the library's error code, not an HTTP status. Unknown codes are shown with
  // their number.
  switch (f.status) {
    case QUONEL_ERROR_NOT_ENOUGH_MEMORY:
      return "out of memory";
    case QUONEL_ERROR_TIMEOUT:
      return "no answer in time";
    case QUONEL_ERROR_INVALID_URL:
      return "the address is not a valid URL";
    case QUONEL_ERROR_UNRECOGNIZED_SCHEME:
      return "the address is not an http:// address";
    case QUONEL_ERROR_NAME_NOT_RESOLVED:
      return "the host name could not be resolved";
    case QUONEL_ERROR_CANNOT_CONNECT:
      return "the connection was refused or the host is unreachable";
    case QUONEL_ERROR_CONNECTION_ABORTED:
      return "sending the request failed";
    case QUONEL_ERROR_CONNECTION_RESET:
      return "the connection broke before the answer";
    case QUONEL_ERROR_INVALID_SERVER_RESPONSE:
      return "the server closed without a valid answer";
    case QUONEL_ERROR_REDIRECT_FAILED:
      return "too many redirects";
    case QUONEL_ERROR_SECURE_FAILURE:
      return "the secure connection failed";
    default:
      return "the address could not be opened (error " + std::to_string(f.status) + ")";
  }
}

}  // namespace orvane::satcodx
