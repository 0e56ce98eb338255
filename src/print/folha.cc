/*
 * Routes a declaration page to its printer: pages 1 to 5 go to the folha writer's page functions
 * and pages 6 to 18 go to the caller's hook, with the output flushed after either. Pages above 4
 * first report their status line, and FolhaHeader prints the page header alone through the same
 * writer.
 */
#include "print/folha.h"

#include "print/folha_writer.h"

namespace dodu::print {

std::string FolhaStatusLine(int page, int report) {
  // Page 10's text depends on whether the report is the rural cash book. Pages without a case,
  // including 1 to 4, 8 and 17 to 18, give an empty string.
  switch (page) {
    case 5: return "Imprimindo a malha fina.";
    case 6: return "Imprimindo o demostrativo do ganho de Capital.";
    case 7: return "Imprimindo o demostrativo do ganho em R.Variável.";
    case 9: return "Imprimindo as avisos/notas pessoais.";
    case 10:
      return report == kReportRuralCashBook ? "Imprimindo o Livro caixa da Atividade Rural."
                                            : "Imprimindo o Livro Caixa Normal.";
    case 11: return "Imprimindo os valores a cobrar.";
    case 12: return "Imprimindo o Comprovante de Rendimento.";
    case 13: return "Imprimindo etiquetas para o Disquete.";
    case 14:
    case 15: return "Imprimindo a Atividade Rural.";
    case 16: return "Imprimindo relatório das atividades.";
    default: return {};
  }
}

void FolhaHeader(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o) {
  folha::Writer w(out, d, o);
  w.Header(folha::kNoSection);
}

Status FOLHA(PrintOutput& out, const DeclarationData& d, const FolhaOptions& o, int page,
             const FolhaHooks& hooks) {
  // The range is checked before cancellation, so a bad page number is kInvalid even when
  // cancelled. A cancelled call returns Ok without flushing.
  if (page < 1 || page > 18) return Status::Invalid("FOLHA: no page " + std::to_string(page));
  if (o.cancelled != nullptr && *o.cancelled) return Status::Ok();
  if (page > 4 && o.status_line) {
    const std::string line = FolhaStatusLine(page, o.report);
    if (!line.empty()) o.status_line(line);
  }
  // Page 5 is printed here and never reaches the hook. Without a hook, pages 6 to 18 print nothing
  // but the output is still flushed.
  if (page > 5) {
    if (hooks.later) DODU_RETURN_IF_ERROR(hooks.later(out, d, page));
    return out.Flush();
  }
  folha::Writer w(out, d, o);
  switch (page) {
    case 1: folha::Page1(w); break;
    case 2: folha::Page2(w); break;
    case 3: folha::Page3(w); break;
    case 4: folha::Page4(w); break;
    case 5: folha::Page5(w); break;
  }
  return out.Flush();
}

}  // namespace dodu::print
