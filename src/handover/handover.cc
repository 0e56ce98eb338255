/*
 * Hands one declaration over to the official folder. It first checks preconditions with the user,
 * then writes the document to a scratch file in the work folder and places it with its seal in the
 * official folder. Next it updates the index and, when the session asks, makes all three durable
 * before removing leftovers. Corrections to the register follow a written document, while the
 * delivery date and status follow only a full transfer. The session WriteOptions carries the debit
 * question, seal machine and durability mode from call to call.
 */
#include "handover/handover.h"

#include <cstdio>

#include "core/codepage.h"
#include "handover/internal/declaration_index.h"
#include "handover/official_folder.h"
#include "handover/value_formats.h"
#include "platform/env_extensions.h"

namespace dodu::handover {
namespace {

// Pads to width two with a space: 3 gives " 3", 12 gives "12", and 123 stays "123".
std::string TwoPlaces(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

const core::Value* Find(const core::Variables& v, std::string_view n) { return FindVar(v, n); }

// Writes the document into the work folder; every write is checked and the
// size read back. The work document is scratch, not synced: only its copy in
// the official folder is handed over, and that copy is made durable (see
// PlaceDocument) from what is read back here.
Result<WriteOutcome> WriteWorkDocument(platform::Env& env, Dialog& dialog, const Snapshot& in,
                                       core::Variables& vars, const std::string& path,
                                       const WriteOptions& options) {
  auto file = env.Open(path, platform::OpenMode::kTruncate);
  if (!file.ok()) {
    const size_t slash = path.rfind('/');
    // Picks the message: a bare file name, or a path whose parent folder exists, counts as the
    // folder being there.
    const bool folder = slash == std::string::npos || env.IsDirectory(path.substr(0, slash));
    dialog.Box(8, {FileErrorText(file.status(), path, folder)});
    return file.status();
  }
  uint64_t offset = 0;
  // Each piece is written at the running offset, so after WriteDeclaration the offset is the
  // number of bytes it sent.
  auto sink = [&](std::string_view piece) -> Status {
    DODU_RETURN_IF_ERROR(
        (*file)->WriteAt(offset, std::as_bytes(std::span(piece.data(), piece.size()))));
    offset += piece.size();
    return Status::Ok();
  };
  auto outcome = WriteDeclaration(in, vars, dialog, sink, options);
  if (!outcome.ok()) return outcome.status();
  DODU_ASSIGN_OR_RETURN(uint64_t size, (*file)->Size());
  // A file whose size differs from the bytes sent fails the write even though every WriteAt
  // succeeded.
  if (size != offset) return Status::IoError(path + ": short write");
  return outcome;
}

// In a walk over many declarations (options 62 and 63) every box of one
// hand-over is titled with its taxpayer, so that a failure says whose it was.
class TaxpayerTitledDialog final : public Dialog {
 public:
  TaxpayerTitledDialog(Dialog& base, std::string title)
      : base_(base), title_(std::move(title)) {}
  void TitledBox(int style, const std::vector<std::string>& lines,
                 const std::string& title) override {
    // An empty title is replaced by the taxpayer title; a title given by the caller is kept.
    base_.TitledBox(style, lines, title.empty() ? title_ : title);
  }
  void StatusLine(const std::string& text) override { base_.StatusLine(text); }
  void Beep() override { base_.Beep(); }
  bool Confirm(const std::vector<std::string>& lines) override {
    // Confirm takes no title, so the taxpayer line is put first among the lines shown.
    std::vector<std::string> titled{title_};
    titled.insert(titled.end(), lines.begin(), lines.end());
    return base_.Confirm(titled);
  }
  int Choose(const std::vector<std::string>& lines) override { return base_.Choose(lines); }

 private:
  Dialog& base_;
  std::string title_;
};

HandoverReport HandOverOne(platform::Env& env, Dialog& dialog, const Snapshot& in,
                           core::Variables& vars, const HandoverSettings& settings,
                           RegisterWriter& register_writer, WriteOptions& session);

// The document, its seal file and the index made durable by one sync of
// their file system (file by file, with their folders, where it cannot be
// synced at once); only then do the previous pair and the old backup go.
Status MakeHandedOverDurable(platform::Env& env, const std::string& official_folder,
                             const Placement& placed) {
  Status st = platform::SyncFileSystem(env, official_folder);
  // NotFound means the file system cannot be synced at once; every other status is returned
  // unchanged below.
  if (st.IsNotFound()) {
    st = Status::Ok();
    for (const std::string& path : {placed.document, placed.seal_file, IndexPath(official_folder)}) {
      auto file = env.Open(path, platform::OpenMode::kReadWrite);
      if (!file.ok()) return file.status();
      DODU_RETURN_IF_ERROR((*file)->Sync());
    }
    DODU_RETURN_IF_ERROR(platform::SyncParentFolder(env, placed.document));
    DODU_RETURN_IF_ERROR(env.SyncDir(official_folder));
  }
  if (!st.ok()) return st;
  // Leftovers are removed only after the sync succeeded, and a failed removal is ignored.
  for (const std::string& leftover : placed.leftovers) (void)env.Remove(leftover);
  return Status::Ok();
}

}  // namespace

HandoverReport HandOver(platform::Env& env, Dialog& dialog, const Snapshot& in,
                        core::Variables& vars, const HandoverSettings& settings,
                        RegisterWriter& register_writer, WriteOptions& session) {
  // Only options 62 and 63 get titled dialogs and failure messages prefixed with the taxpayer.
  if (settings.option_code != 62 && settings.option_code != 63) {
    return HandOverOne(env, dialog, in, vars, settings, register_writer, session);
  }
  TaxpayerTitledDialog titled(dialog, "Contribuinte " + FormatCpf(in.cpf) + " " +
                                          std::string(Trim(TextOf(Find(vars, "NOMECONTR")))));
  HandoverReport report = HandOverOne(env, titled, in, vars, settings, register_writer, session);
  // The prefix goes only on failures where the transfer did not complete.
  if (!report.transferred && !report.status.ok()) {
    report.status = Status(report.status.code(), FormatCpf(in.cpf) + " " +
                                                     std::string(Trim(TextOf(Find(vars, "NOMECONTR")))) +
                                                     ": " + report.status.message());
  }
  return report;
}

std::string WorkDocumentPath(const HandoverSettings& s) {
  std::string name = "Decla" + s.terminal + ".xml";
  if (s.work_folder.empty()) return name;
  // Terminal "07" with work folder "/w" or "/w/" gives "/w/Decla07.xml"; an empty folder gives the
  // bare name.
  return s.work_folder.back() == '/' ? s.work_folder + name : s.work_folder + "/" + name;
}

namespace {

HandoverReport HandOverOne(platform::Env& env, Dialog& dialog, const Snapshot& in,
                           core::Variables& vars, const HandoverSettings& settings,
                           RegisterWriter& register_writer, WriteOptions& session) {
  HandoverReport report;
  if (settings.official_folder.empty()) {
    // Without an official folder nothing is written; the box is shown only for option codes above
    // 60.
    if (settings.option_code > 60) {
      dialog.Box(8,
                 {core::Cp850("Preencha em Env Receita o Local onde está o programa da receita")});
    }
    report.status = Status::Invalid("no official folder is set");
    return report;
  }
  // A negative SALDO and a non-empty RECIBOATU each need the user's confirmation; refusing either
  // cancels before anything is written.
  if (NumberOf(Find(vars, "SALDO")).IsNegative()) {
    dialog.Beep();
    if (!dialog.Confirm({core::Cp850("ATENÇÃO! Essa declaração NÂO DEVE ser transferida "),
                         core::Cp850("nessas condições. Ela está com PROBLEMAS de CAIXA."),
                         core::Cp850("            Continua assim mesmo ?            ")})) {
      report.status = Status::Cancelled("negative cash balance");
      return report;
    }
  }
  if (!Trim(TextOf(Find(vars, "RECIBOATU"))).empty()) {
    if (!dialog.Confirm({core::Cp850("ATENÇÃO! Essa declaração já  foi entregue na receita.  "),
                         core::Cp850("Se transferir novamente pode alterar dados já transmitidos"),
                         core::Cp850("             Continua assim mesmo ?                ")})) {
      report.status = Status::Cancelled("already delivered");
      return report;
    }
  }

  const std::string work = WorkDocumentPath(settings);
  dialog.StatusLine("Pasta " + settings.official_folder);
  auto outcome = WriteWorkDocument(env, dialog, in, vars, work, session);
  std::vector<RegisterChange> corrections, delivery;
  if (outcome.ok()) {
    session.ask_debit = outcome->ask_debit_again;
    report.gain_statements = outcome->gain_statements;
    // Changes to DENTREGA are held back for the delivery step; all other changes are corrections.
    for (auto& c : outcome->register_changes)
      (c.field == "DENTREGA" ? delivery : corrections).push_back(c);
  }
  // Corrections exist only when the document was written and are applied before placement, so they
  // remain even if placement fails; Apply's status is ignored.
  if (!corrections.empty()) (void)register_writer.Apply(corrections);
  if (!outcome.ok()) {
    dialog.Box(8, {core::Cp850("Os dados não foram transferidos para o programa da receita!")});
    report.status = outcome.status();
    return report;
  }

  SealConfig seal = settings.seal;
  // A seal machine in the settings takes precedence over the one in the session.
  if (seal.machine == nullptr) seal.machine = session.seal_machine;
  const bool at_once = session.durable_at_once;
  auto placed = PlaceDocument(env, dialog, settings.official_folder, in.cpf, work, seal, at_once);
  if (placed.ok()) {
    report.seal_exit_status = placed->seal_exit_status;
    IndexUpdate update{settings.official_folder, FormatCpf(in.cpf), IdentificationSet(in, vars),
                       seal, at_once};
    Status st = UpdateIndex(env, dialog, update);
    // The durable step runs only when the session asks for the documents to be made durable at
    // once.
    if (st.ok() && at_once) {
      st = MakeHandedOverDurable(env, settings.official_folder, *placed);
      if (!st.ok()) dialog.Box(8, {core::Cp850("Problemas na gravação da Declaração.")});
    }
    if (!st.ok()) {
      dialog.Box(8, {core::Cp850("Os dados não foram transferidos para o programa da receita!")});
      report.status = st;
      return report;
    }
  } else {
    dialog.Box(8, {core::Cp850("A declaração NÃO foi transferida para o programa da receita!")});
    report.status = placed.status();
    return report;
  }

  report.transferred = true;
  const std::string gains = TwoPlaces(report.gain_statements);
  // In the walk, a beep and a status line report the count; otherwise a box is shown, naming the
  // count only when there was a statement.
  if (settings.option_code == 62 || settings.option_code == 63) {
    dialog.Beep();
    dialog.StatusLine(core::Cp850("Declaração de ") +
                      std::string(Trim(TextOf(Find(vars, "NOMECONTR")))) + " foi transferida e " +
                      gains + " GCap");
  } else if (report.gain_statements > 0) {
    dialog.Box(0, {core::Cp850("A declaração foi transferida para o programa da receita!"),
                   "Transferidos " + gains + " Ganho(s) de Capital"});
  } else {
    dialog.Box(0, {core::Cp850("A declaração foi transferida para o programa da receita!")});
  }
  // Delivered: only now the delivery date and the status of transmitted
  // declarations (they were stamped even when the hand-over failed).
  if (settings.set_status) {
    delivery.push_back(
        {"ESTATUS", core::Value(core::Decimal::FromInt(settings.transmitted_status))});
  }
  // Delivery changes are applied only here, after a complete transfer, with ESTATUS added when
  // set_status is on.
  if (!delivery.empty()) (void)register_writer.Apply(delivery);
  return report;
}

}  // namespace

}  // namespace dodu::handover
