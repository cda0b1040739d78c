unit pvxChartReg;

{$I pvx.inc}

interface

procedure Register;

implementation

uses
  System.Classes, pvxChart;

procedure Register;
begin
  RegisterComponents('Vantrel FMX', [TpvxChart]);
end;

end.
