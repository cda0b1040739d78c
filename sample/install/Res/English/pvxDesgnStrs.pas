unit pvxDesgnStrs;

{ English texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxPanelEditor = 'Edit panel...';
  SpvxAbout       = 'About Vantrel FMX';

implementation

end.
