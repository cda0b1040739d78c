unit pvxExportStrs;

{ English texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxExportNotReady = 'Cannot export to %s yet';
  SpvxExportPdf      = 'PDF document';

implementation

end.
