// The capital-gains section of a declaration without capital-gain statements.
#include "handover/internal/doc.h"
#include "handover/internal/gains.h"

namespace dodu::handover::internal {
namespace {

// Writes each name as an attribute with the value "0,00".
void Zeros(Doc& d, std::initializer_list<const char*> names) {
  for (const char* n : names) d.Lit(n, "0,00");
}

}  // namespace

// Writes the gcap section when there are no capital-gain rows: every element self-closed with zero
// totals, ids with no item, and no CPF anywhere. The element order follows WriteGains, and
// gain_statements keeps the zero WriteGains set.
void WriteEmptyGains(Doc& d) {
  d.Raw("<gcap><ids tipoItens=\"serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP\"/>");
  // The property and movable groups carry the twelve totals split between Brazil and abroad.
  for (const char* kind :
       {"bensImoveis tipoItens=\"serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemImovel\"",
        "bensMoveis tipoItens=\"serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemMovel\""}) {
    d.Raw("<");
    d.Raw(kind);
    Zeros(d, {"totalImpostoDevidoAnoAtual", "totalImpostoDiferidoAnosAnteriores",
              "totalImpostoDiferidoAnosPosteriores", "totalImpostoPagoBrasil",
              "totalImpostoPagoExterior", "totalImpostoReferenteAlienacaoAnoAtual",
              "totalImpostoTotal", "totalRendIsentosNaoTributaveisBrasil",
              "totalRendIsentosNaoTributaveisExterior", "totalRendSujeitosTributacaoBrasil",
              "totalRendSujeitosTributacaoExterior", "totalValorIRF"});
    d.Raw("/>");
  }
  d.Raw(
      "<pSocietarias "
      "tipoItens=\"serpro.ppgd.irpf.gcap.alienacao.AlienacaoParticipacaoSocietaria\"");
  // The share group carries nine totals without that split.
  Zeros(d, {"totalImpostoDevidoAnoAtual", "totalImpostoDiferidoAnosAnteriores",
            "totalImpostoDiferidoAnosPosteriores", "totalImpostoPago",
            "totalImpostoReferenteAlienacaoAnoAtual", "totalImpostoTotal",
            "totalRendIsentosNaoTributaveis", "totalRendSujeitosTributacao", "totalValorIRF"});
  d.Raw("/>");
  d.Raw("<especie aliquotaMedia=\"0,000000\"");
  d.Raw(kNoCpf);
  d.Raw(
      " ganhoCapitalTotal=\"0,00\" impostoDevido=\"0,00\" "
      "tipoItens=\"serpro.ppgd.irpf.gcap.especie.MoedaAlienada\"/>");
  // The consolidation lists are empty, and the leading spaces are part of the written text.
  d.Raw(" <consolidacoesBrasil tipoItens=\"serpro.ppgd.irpf.gcap.consolidacao.Consolidacao\"/>");
  d.Raw(" <consolidacoesExterior tipoItens=\"serpro.ppgd.irpf.gcap.consolidacao.Consolidacao\"/>");
  for (const char* name : {" <consolidacaoGeralBrasil", " <consolidacaoGeralExterior"}) {
    d.Raw(name);
    d.Raw(kNoCpf);
    Zeros(d, {"impostoDevidoAnoAtual", "impostoDiferidoAnosAnteriores",
              "impostoDiferidoAnosPosteriores", "impostoReferenteAlienacaoAnoAtual", "impostoTotal",
              "totalImpostoPago", "totalRendIsentosNaoTributaveis", "totalRendSujeitosTributacao",
              "valorIRF"});
    d.Raw("/>");
  }
  d.Raw(
      " <consolidacaoGeralEspecie ganhoCapitalTotal=\"0,00\" impostoDevido=\"0,00\""
      " tipoItens=\"serpro.ppgd.irpf.gcap.consolidacao.ConsolidacaoEspecie\"/></gcap>");
}

}  // namespace dodu::handover::internal
