/*
 * Builds the copy field by field, because the env, sink and wait members are references fixed at
 * construction; everything except the sink is carried over unchanged.
 */
#include "store/opener_sink.h"

namespace dodu::store {

OpenerContext WithSink(const OpenerContext& ctx, platform::MessageSink& sink) {
  OpenerContext out(ctx.env, sink, ctx.wait);
  out.confirm = ctx.confirm;
  out.paths = ctx.paths;
  out.terminal = ctx.terminal;
  out.year = ctx.year;
  out.installation_folder = ctx.installation_folder;
  out.data_folder = ctx.data_folder;
  out.work_folder = ctx.work_folder;
  out.declaration_option = ctx.declaration_option;
  out.alias = ctx.alias;
  out.show_messages = ctx.show_messages;
  return out;
}

}  // namespace dodu::store
