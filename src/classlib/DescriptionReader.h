// Reading a stored description: a form (or any root component) and the components it owns.
//
// The text, as DescriptionWriter.h writes it:
//
//     object POP3ExcercizerForm: TPOP3ExcercizerForm
//       Caption = 'Varnel Mail'
//       BorderIcons = [biSystemMenu, biMinimize]
//       Font.Name = 'MS Sans Serif'
//       OnCreate = FormCreate
//       object Panel1: TPanel
//         Align = alTop
//         object Label1: TLabel
//           Caption = 'Mail Server '
//         end
//       end
//       object DisplayMemo: TMemo
//         Lines = (
//           'first line'
//           'it''s the second'#9'with a tab')
//       end
//       object Pop3Client: TPop3Client
//         Wait = Wait1
//       end
//     end
//
// Values: numbers, 'quoted' text ('' for a quote, #n for a character by its code, pieces
// written together), names (True, False, enumeration and colour names, components, methods,
// nil), sets in [ ], lines in ( ). Line breaks and indentation carry no meaning.
#pragma once

#include "classlib/Classes.h"

class EReadError : public Exception {
    using Exception::Exception;
};

// Reads `description` into `root`, whose class must be the one the description names. Each
// nested object is created by class name with `root` as owner, in the order written, put into
// the object it is nested in (SetParentComponent: the form for the outermost ones), given its
// properties in order and put into root's published field of its name. Events are bound to
// root's published methods; references to components are resolved once all exist; then
// every created component's Loaded runs, in creation order, and root's.
// A description that cannot be read raises EReadError naming the line and the problem; what
// was created is freed again.
void ReadComponent(const String& description, TComponent* root);

// The same, from the description compiled into the program as the RCDATA resource `name`.
void ReadComponentRes(const String& name, TComponent* root);
