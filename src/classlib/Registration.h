// The class library's own component classes, for stored descriptions to name.
#pragma once

// TForm, TPanel, TBevel, TLabel, TButton, TEdit and TMemo.
void RegisterClasslibComponents();
