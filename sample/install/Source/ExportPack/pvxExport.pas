unit pvxExport;

{$I pvx.inc}

interface

uses
  System.Classes, pvxCore, pvxExportStrs;

type
  TpvxExporter = class(TpvxComponent)
  public
    procedure SaveToFile(const FileName: string);
  end;

implementation

procedure TpvxExporter.SaveToFile(const FileName: string);
begin
  raise EFilerError.CreateFmt(SpvxExportNotReady, [FileName]);
end;

end.
