unit pvxReg;

{$I pvx.inc}

interface

procedure Register;

implementation

uses
  System.Classes, pvxControls, pvxDesgnStrs;

procedure Register;
begin
  RegisterComponents('Vantrel FMX', [TpvxPanel]);
end;

end.
