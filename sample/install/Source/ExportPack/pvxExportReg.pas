unit pvxExportReg;

{$I pvx.inc}

interface

procedure Register;

implementation

uses
  System.Classes, pvxExport;

procedure Register;
begin
  RegisterComponents('Vantrel FMX', [TpvxExporter]);
end;

end.
