#include "print/internal/folha_page5_verdict.h"

#include "core/picture.h"

namespace dodu::print::folha {

std::vector<std::string> Verdict(const VerdictInputs& v) {
  using core::Decimal;
  std::vector<std::string> lines;
  const Decimal zero;
  if (v.alert > v.percent) {
    if (v.saldo > zero) {
      lines.push_back("Atencao. O valor esta inferior aos " + core::Transform(v.alert, "@Ez 99.99") +
                      "% ,estabelecido.");
    } else {
      lines.push_back("ATENCAO!  ESSA DECLARACAO ESTA COM PROBLEMAS DE CAIXA. VERIFIQUE O MOTIVO");
      lines.push_back("ENTREGA-LA NESSAS CONDICOES PODE CAUSAR-LHE PROBLEMAS FUTUROS.");
    }
  }
  // High means above twice the alert percentage; "twice the percentage above
  // the alert" would call a reserve between half the alert and the alert both
  // too low and too high.
  if (v.saldo > zero && v.percent > v.alert + v.alert) {
    lines.push_back("O valor da reserva de " + core::Transform(v.percent, "@Ez 999.99") +
                    "% da receita esta alto.");
    const bool upkeep = !v.upkeep.IsZero(), personal = !v.personal.IsZero();
    if (upkeep && personal) {
      lines.push_back("Use dinheiro em poder do contribuinte. Pode precisar nas proximas declaracoes");
    } else if (!upkeep && v.upkeep_assets) {
      lines.push_back("Recomenda-se lancar as despesas para a manutencao do patrimonio.");
      if (!personal) {
        lines.push_back("Recomenda-se lancar despesas nao declaradas nos gastos pessoais.");
      }
    } else if (!personal) {
      lines.push_back("Recomenda-se lancar despesas nao declaradas nos gastos para viver.");
    }
  }
  // A quarter of the receipts, not 25 times them (which never happens).
  if (v.receipts > zero && v.medical * Decimal::FromInt(4) > v.receipts) {
    lines.push_back("Despesas medicas c/ % alto. A Receita pode chamar p/mostrar os recibos.");
  }
  return lines;
}

}  // namespace dodu::print::folha
