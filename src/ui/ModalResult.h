// Results with which a modal form closes.
#pragma once

// None keeps the form open; OK closes it with the edited record; cancel without it.
enum TKTModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };
