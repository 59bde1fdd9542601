#include "ui/Memo.h"

#include <algorithm>

TKTMemo::TKTMemo() {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  set_shadow_type(Gtk::SHADOW_IN);
  FView.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  FView.set_accepts_tab(false);
  add(FView);
  FView.show();
  FView.get_buffer()->signal_insert().connect(sigc::mem_fun(*this, &TKTMemo::OnInsert), true);
}

std::string TKTMemo::GetText() const {
  return FView.get_buffer()->get_text(true);
}

void TKTMemo::SetText(const std::string& Text) {
  FFilling = true;
  FView.get_buffer()->set_text(Text);
  FFilling = false;
}

void TKTMemo::OnInsert(const Gtk::TextBuffer::iterator& Position, const Glib::ustring& Text, int) {
  if (FFilling || FMaxLength <= 0) return;
  auto Buffer = FView.get_buffer();
  // Only the inserted text is cut: a longer stored text stays as it was filled in.
  const int Excess = std::min(static_cast<int>(Text.size()), Buffer->get_char_count() - FMaxLength);
  if (Excess <= 0) return;
  // Position stands after the inserted text: drop its tail, keeping the text around it.
  Gtk::TextBuffer::iterator End = Position;
  Gtk::TextBuffer::iterator Start = End;
  Start.backward_chars(Excess);
  Buffer->erase(Start, End);
}
