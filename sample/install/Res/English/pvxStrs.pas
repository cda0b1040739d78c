unit pvxStrs;

{ English texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxNoData   = 'No data';
  SpvxClose    = 'Close';
  SpvxOverview = 'Overview';

implementation

end.
