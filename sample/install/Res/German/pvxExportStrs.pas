unit pvxExportStrs;

{ German texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxExportNotReady = 'Export nach %s noch nicht möglich';
  SpvxExportPdf      = 'PDF-Dokument';

implementation

end.
